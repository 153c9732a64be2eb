// Painters that draw into an X window through Xlib themselves: the frame goes scaled into an
// image of the window's own pixels (XWindowImage), the bars are filled by the server, and
// only the parts that changed are sent. Every X window is drawn this way on the software
// path: SDL's own window surface would be memory that any user of the machine can attach.
// What the pixels are is each kind's business: palette indices for a colormap
// (ColormapPainter.cpp), direct colour of 16 or 32-bit pixels, 2-10-10-10 among them
// (DirectColorPainter.cpp). UI thread only.
#pragma once

#include "video/ScreenPainter.h"
#include "video/XWindowImage.h"

#include <memory>
#include <string>
#include <vector>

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
    bool isRoot = false;          // the screen's root window itself
    unsigned long masks[3] = {};  // red, green, blue (direct colour)
};

// False where the window is not an X window, or its attributes cannot be read.
bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info);

// Whether the window's pixels are their colours, channel by channel: TrueColor, or
// DirectColor, which SDL prefers and gives a colormap of straight ramps.
bool IsDirectColour(const XWindowInfo& info);

// The bytes of each of the window's pixels where they are 16 or 32-bit words in this
// machine's byte order, as the conversions into direct colour write them; 0 otherwise.
int WordPixelBytes(const XWindowInfo& info);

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
    // `origin`, rows `pitch` bytes apart. `place` numbers the pictures of one window (one on
    // each monitor a full-screen window spans).
    virtual void DrawPicture(int place, const uint8* indices, int width, int height,
        const uint32 table[256], unsigned char* origin, int pitch, int outWidth,
        int outHeight) = 0;
    // The window's pixel for the overlay's colour `argb`, and for black around the picture.
    virtual unsigned long OverlayPixel(uint32 argb) const = 0;
    virtual unsigned long BarPixel() const = 0;
    // Fills the bars around the pictures last painted again, with BarPixel().
    void FillBars();

private:
    SDL_Window* const window_;
    const XWindowInfo info_;
    std::unique_ptr<XWindowImage> image_;
    std::vector<SDL_Rect> pictures_;
    SDL_Rect overlayPlace_ {};
};

// The painter for an X window of 8-bit PseudoColor, or null for another window.
std::unique_ptr<ScreenPainter> MakeColormapPainter(SDL_Window* window);
// The painter for an X window of direct colour in 16 or 32-bit pixels, or null where the
// window is not one.
std::unique_ptr<ScreenPainter> MakeDirectColorPainter(SDL_Window* window);

} // namespace platform
