// The palette as the display's own colormap, on an X window of 8-bit PseudoColor: the
// window gets a private colormap of 256 writable cells, installed, and a palette step stores
// the 256 colours there, so that every pixel on screen takes its new colour without being
// drawn again. The indices go to the window as they are, only scaled. The screen was made for
// this.
//
// All 256 cells belong to the palette, so none is black for good: the bars are filled with
// the darkest cell of the palette in force, and filled again when another cell becomes the
// darkest.
//
// The root window never gets our colormap as its own: a process killed outright cannot give
// its colormap back, and the root would be left with none for the rest of the session. On the
// root ours is only installed; when the server frees it with our connection, it installs the
// default colormap again by itself.
#include "video/FrameConversion.h"
#include "video/XErrorTrap.h"
#include "video/XImagePainter.h"

#include <vector>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

int Brightness(uint8 red, uint8 green, uint8 blue)
{
    return 3 * red + 6 * green + blue;
}

class ColormapPainter final : public XImagePainter {
public:
    ColormapPainter(SDL_Window* window, const XWindowInfo& info)
        : XImagePainter(window, info)
    {
        Display* display = Info().display;
        colormap_ = XCreateColormap(display, Info().window, static_cast<Visual*>(Info().visual),
            AllocAll);
        if (!Info().isRoot)
            XSetWindowColormap(display, Info().window, colormap_);
        // Without a window manager nobody else would; with one, it does so again on focus.
        XInstallColormap(display, colormap_);
    }

    ~ColormapPainter() override
    {
        // The window (someone else's, perhaps) gets its own colormap back, if its owner
        // has not freed it, or the window, meanwhile.
        Display* display = Info().display;
        RunIgnoringXErrors(display, [&] {
            if (!Info().isRoot)
                XSetWindowColormap(display, Info().window, Info().colormap);
            XUninstallColormap(display, colormap_);
            XFreeColormap(display, colormap_);
        });
    }

    void LeaveToProcessEnd() override
    {
        // The window would be left without a colormap once the server frees ours. Its owner
        // may have freed its own colormap, or the window, meanwhile.
        if (Info().isRoot)
            return;
        Display* display = Info().display;
        RunIgnoringXErrors(
            display, [&] { XSetWindowColormap(display, Info().window, Info().colormap); });
    }

    bool SetPalette(const rgb_color palette[256], uint32 table[256]) override
    {
        XColor cells[256];
        // The cells kept while they are as dark (or bright) as any: fewer bars to fill.
        int darkest = dark_;
        int brightest = bright_;
        for (int i = 0; i < 256; i++) {
            const rgb_color& c = palette[i];
            cells[i].pixel = static_cast<unsigned long>(i);
            // 8 bits to X's 16, so that 255 is full intensity.
            cells[i].red = static_cast<unsigned short>(c.red * 257);
            cells[i].green = static_cast<unsigned short>(c.green * 257);
            cells[i].blue = static_cast<unsigned short>(c.blue * 257);
            cells[i].flags = DoRed | DoGreen | DoBlue;
            int brightness = Brightness(c.red, c.green, c.blue);
            if (brightness < Brightness(palette[darkest].red, palette[darkest].green,
                    palette[darkest].blue))
                darkest = i;
            if (brightness > Brightness(palette[brightest].red, palette[brightest].green,
                    palette[brightest].blue))
                brightest = i;
        }
        XStoreColors(Info().display, colormap_, cells, 256);
        XFlush(Info().display);
        for (int i = 0; i < 256; i++)
            table[i] = static_cast<uint32>(i);

        bool overlayStale = overlayShown_ && (darkest != dark_ || brightest != bright_);
        bool barsStale = darkest != dark_;
        dark_ = darkest;
        bright_ = brightest;
        // The server fills the bars again, and the picture stays as it is; only an overlay in
        // the old cells is drawn again.
        if (barsStale)
            FillBars();
        return overlayStale;
    }

private:
    void DrawPicture(int, const uint8* indices, int width, int height, const uint32*,
        unsigned char* origin, int pitch, int outWidth, int outHeight) override
    {
        ScaleIndices(indices, width, height, origin, pitch, outWidth, outHeight, &columns_);
    }

    unsigned long OverlayPixel(uint32 argb) const override
    {
        overlayShown_ = true;
        int brightness = Brightness((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        return static_cast<unsigned long>(brightness >= 5 * 255 ? bright_ : dark_);
    }

    unsigned long BarPixel() const override { return static_cast<unsigned long>(dark_); }

    Colormap colormap_ = 0;
    int dark_ = 0;
    int bright_ = 0;
    mutable bool overlayShown_ = false;
    std::vector<uint16> columns_;
};

} // namespace

std::unique_ptr<ScreenPainter> MakeColormapPainter(SDL_Window* window)
{
    XWindowInfo info;
    if (!GetXWindowInfo(window, &info) || info.visualClass != PseudoColor || info.depth != 8
        || info.colormapSize < 256)
        return nullptr;
    return std::make_unique<ColormapPainter>(window, info);
}

} // namespace platform
