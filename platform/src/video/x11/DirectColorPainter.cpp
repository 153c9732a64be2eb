// Direct colour on X (TrueColor, or DirectColor with its straight ramps) in 16 or 32-bit
// pixels: 5-6-5, 8-8-8 in a word, and the 2-10-10-10 of 30 bits that SDL has no format for.
// Each palette entry is turned into the window's own pixel from its visual's masks, and the
// frame is converted through that table into an image of our own that goes to the window.
#include "video/FrameConversion.h"
#include "video/XImagePainter.h"

#include <bit>
#include <vector>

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

class DirectColorPainter final : public XImagePainter {
public:
    DirectColorPainter(SDL_Window* window, const XWindowInfo& info, int pixelBytes)
        : XImagePainter(window, info)
        , pixelBytes_(pixelBytes)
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

    void DrawPicture(int place, const uint8* indices, int width, int height,
        const uint32 table[256], unsigned char* origin, int pitch, int outWidth,
        int outHeight) override
    {
        // A scaler for each picture keeps its column map from one frame to the next.
        if (static_cast<size_t>(place) >= scalers_.size())
            scalers_.resize(place + 1);
        FrameScaler& scaler = scalers_[place];
        if (pixelBytes_ == 2)
            scaler.ScaleToHalfWords(indices, width, height, table, origin, pitch, outWidth,
                outHeight);
        else
            scaler.Scale(indices, width, height, table, origin, pitch, outWidth, outHeight);
    }

    unsigned long OverlayPixel(uint32 argb) const override
    {
        return Pixel((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

    unsigned long BarPixel() const override { return 0; }

    const int pixelBytes_;
    std::vector<FrameScaler> scalers_;
};

} // namespace

std::unique_ptr<ScreenPainter> MakeDirectColorPainter(SDL_Window* window)
{
    XWindowInfo info;
    if (!GetXWindowInfo(window, &info) || !IsDirectColour(info))
        return nullptr;
    int pixelBytes = WordPixelBytes(info);
    if (pixelBytes == 0)
        return nullptr;
    return std::make_unique<DirectColorPainter>(window, info, pixelBytes);
}

} // namespace platform
