// Direct colour that SDL has no pixel format for, above all X's 30-bit TrueColor, whose
// pixels are 32 bits of 2-10-10-10: each palette entry is turned into the window's own pixel
// from its visual's masks, and the frame is converted through that table into an image of
// our own that goes to the window.
#include "FrameConversion.h"
#include "XImagePainter.h"

#include <bit>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

// An 8-bit channel value placed in `mask`, scaled to its width so that 255 fills it.
uint32 Channel(uint8 value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    uint32 top = (uint32(1) << bits) - 1;
    return static_cast<uint32>((value * top + 127) / 255) << shift;
}

class DeepColorPainter final : public XImagePainter {
public:
    DeepColorPainter(SDL_Window* window, const XWindowInfo& info)
        : XImagePainter(window, info)
    {
    }

    bool SetPalette(const rgb_color palette[256], uint32 table[256]) override
    {
        for (int i = 0; i < 256; i++)
            table[i] = Pixel(palette[i].red, palette[i].green, palette[i].blue);
        return true;
    }

private:
    uint32 Pixel(uint8 red, uint8 green, uint8 blue) const
    {
        return Channel(red, Info().masks[0]) | Channel(green, Info().masks[1])
            | Channel(blue, Info().masks[2]);
    }

    void DrawPicture(const uint8* indices, int width, int height, const uint32 table[256],
        unsigned char* origin, int pitch, int outWidth, int outHeight) override
    {
        scaler_.Scale(indices, width, height, table, origin, pitch, outWidth, outHeight);
    }

    unsigned long OverlayPixel(uint32 argb) const override
    {
        return Pixel((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

    unsigned long BarPixel() const override { return 0; }

    FrameScaler scaler_;
};

} // namespace

std::unique_ptr<ScreenPainter> MakeDeepColorPainter(SDL_Window* window)
{
    XWindowInfo info;
    if (!GetXWindowInfo(window, &info) || !IsDirectColour(info) || !HasWordPixels(info))
        return nullptr;
    return std::make_unique<DeepColorPainter>(window, info);
}

} // namespace platform
