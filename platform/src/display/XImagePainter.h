// Painters that draw into an X window through Xlib themselves, for the visuals SDL cannot
// draw into: the frame goes scaled into an image of the window's own pixels (XWindowImage),
// the bars are filled by the server, and only the parts that changed are sent. What the
// pixels are is each kind's business: palette indices for a colormap (ColormapPainter.cpp),
// deep direct colour such as 2-10-10-10 (DeepColorPainter.cpp). UI thread only.
#pragma once

#include "ScreenPainter.h"
#include "XWindowImage.h"

#include <functional>
#include <memory>
#include <string>

struct _XDisplay;

namespace platform {

// What a painter needs of the X window behind an SDL window.
struct XWindowInfo {
    _XDisplay* display = nullptr; // SDL's connection
    unsigned long window = 0;
    void* visual = nullptr;       // Visual*
    int visualClass = 0;          // PseudoColor, TrueColor ...
    int depth = 0;
    int colormapSize = 0;
    unsigned long colormap = 0;   // the window's own when we came
    unsigned long masks[3] = {};  // red, green, blue (direct colour)
};

// False where the window is not an X window, or its attributes cannot be read.
bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info);

// Runs `requests` on `display` and waits for their answers, with any X error they cause
// ignored: for giving back what a window's owner may have freed meanwhile (its colormap, the
// window itself), where Xlib's default handler would end the process.
void RunIgnoringXErrors(_XDisplay* display, const std::function<void()>& requests);

// Whether the window's pixels are their colours, channel by channel: TrueColor, or
// DirectColor, which SDL prefers and gives a colormap of straight ramps.
bool IsDirectColour(const XWindowInfo& info);

// Whether the window's pixels are 32-bit words in this machine's byte order, as the
// conversions into deep direct colour write them.
bool HasWordPixels(const XWindowInfo& info);

class XImagePainter : public ScreenPainter {
public:
    // The pixels are the painter's own, and so is the table SetPalette builds.
    const SDL_PixelFormat* Format() const override { return nullptr; }
    bool SetPalette(const rgb_color palette[256], uint32 table[256]) override = 0;
    bool Paint(const uint8* indices, int width, int height, const uint32 table[256], bool whole,
        const Overlay* overlay) final;

protected:
    XImagePainter(SDL_Window* window, const XWindowInfo& info);

    const XWindowInfo& Info() const { return info_; }

    // The picture, scaled to outWidth x outHeight, into the image: its first pixel at
    // `origin`, rows `pitch` bytes apart.
    virtual void DrawPicture(const uint8* indices, int width, int height, const uint32 table[256],
        unsigned char* origin, int pitch, int outWidth, int outHeight) = 0;
    // The window's pixel for the overlay's colour `argb`, and for black around the picture.
    virtual unsigned long OverlayPixel(uint32 argb) const = 0;
    virtual unsigned long BarPixel() const = 0;
    // Fills the bars around the picture last painted again, with BarPixel().
    void FillBars();

private:
    SDL_Window* const window_;
    const XWindowInfo info_;
    std::unique_ptr<XWindowImage> image_;
    SDL_Rect picture_ {};
    SDL_Rect overlayPlace_ {};
};

// The painter for an X window of 8-bit PseudoColor, or null for another window.
std::unique_ptr<ScreenPainter> MakeColormapPainter(SDL_Window* window);
// The painter for an X window of direct colour in 32-bit pixels that SDL has no format for,
// or null where that is not the case.
std::unique_ptr<ScreenPainter> MakeDeepColorPainter(SDL_Window* window);

} // namespace platform
