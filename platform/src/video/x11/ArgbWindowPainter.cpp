/*
 * Shows ARGB pictures on an X window by converting them into the window's own pixels in an image
 * kept between frames, which is then put to the window. MakeArgbWindowPainter reads the window's
 * visual and picks the converter: colormap cells for 8-bit PseudoColor, words built from the
 * channel masks for direct colour, or null where neither fits. The shared Paint keeps the image at
 * the picture's size and hands each row to the converter's ConvertRow. Tables and colormap are set
 * up in the constructors, so a frame needs only lookups and arithmetic. Alpha is ignored.
 */
#include "video/ArgbWindowPainter.h"

#include "video/XErrorTrap.h"
#include "video/XImagePainter.h"
#include "video/XWindowImage.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

const int kCubeSide = 6;
// 216 cells of colour, 0 to 215, which leaves 40 greys in cells 216 to 255.
const int kCubeCells = kCubeSide * kCubeSide * kCubeSide;
const int kGreys = 256 - kCubeCells;
// A colour whose channels lie this close together is shown as a grey.
const int kGreyTolerance = 12;

uint8_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
uint8_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
uint8_t Blue(uint32_t argb) { return argb & 0xFF; }

// The nearest of evenly spaced levels for a value of 0 to 255: with 6 levels, 128 gives (640 +
// 127) / 255 = 3, and 255 gives 5, the last.
int Level(int value, int levels)
{
    return (value * (levels - 1) + 127) / 255;
}

class ArgbImagePainter : public ArgbWindowPainter {
public:
    explicit ArgbImagePainter(const XWindowInfo& info)
        : info_(info)
    {
    }

    // The pixels are packed, `width` to a row, with no padding between rows.
    void Paint(const uint32_t* pixels, int width, int height) override
    {
        if (image_ == nullptr || image_->Width() != width || image_->Height() != height) {
            // The old image goes before the new one is made. If that fails, image_ stays null and
            // the next Paint tries again.
            image_.reset();
            std::string error;
            auto image = std::make_unique<XWindowImage>(info_.display, info_.window,
                info_.visual, info_.depth, width, height, &error);
            if (!image->Valid())
                return;
            image_ = std::move(image);
        }
        // In bytes, and taken from the image, since its rows may be padded beyond the pixels.
        const int pitch = image_->BytesPerLine();
        for (int y = 0; y < height; y++)
            ConvertRow(pixels + static_cast<size_t>(y) * width, width,
                image_->Pixels() + static_cast<size_t>(y) * pitch);
        image_->Put(0, 0, width, height);
    }

protected:
    virtual void ConvertRow(const uint32_t* in, int width, unsigned char* out) = 0;
    const XWindowInfo info_;

private:
    std::unique_ptr<XWindowImage> image_;
};

class DirectArgbPainter final : public ArgbImagePainter {
public:
    explicit DirectArgbPainter(const XWindowInfo& info)
        : ArgbImagePainter(info)
    {
        pixelBytes_ = WordPixelBytes(info);
        for (int channel = 0; channel < 3; channel++) {
            unsigned long mask = info.masks[channel];
            // countr_zero of an empty mask would give the full width of the type, too far to shift
            // by.
            int shift = mask != 0 ? std::countr_zero(mask) : 0;
            uint32_t top = mask != 0 ? (uint32_t(1) << std::popcount(mask)) - 1 : 0;
            // Each entry is already in its place, so a pixel is three lookups joined by OR. For a
            // red mask of 0xF800, shift is 11 and top 31: 128 becomes 16, stored as 0x8000.
            for (int v = 0; v < 256; v++)
                channels_[channel][v] = ((v * top + 127) / 255) << shift;
        }
    }

private:
    void ConvertRow(const uint32_t* in, int width, unsigned char* out) override
    {
        if (pixelBytes_ == 2) {
            uint16_t* to = reinterpret_cast<uint16_t*>(out);
            for (int x = 0; x < width; x++)
                to[x] = static_cast<uint16_t>(channels_[0][Red(in[x])]
                    | channels_[1][Green(in[x])] | channels_[2][Blue(in[x])]);
            return;
        }
        uint32_t* to = reinterpret_cast<uint32_t*>(out);
        for (int x = 0; x < width; x++)
            to[x] = channels_[0][Red(in[x])] | channels_[1][Green(in[x])]
                | channels_[2][Blue(in[x])];
    }

    int pixelBytes_ = 4;
    uint32_t channels_[3][256];
};

class CubeArgbPainter final : public ArgbImagePainter {
public:
    explicit CubeArgbPainter(const XWindowInfo& info)
        : ArgbImagePainter(info)
    {
        Display* display = info.display;
        colormap_ = XCreateColormap(display, info.window, static_cast<Visual*>(info.visual),
            AllocAll);
        XColor cells[256];
        for (int i = 0; i < 256; i++) {
            int red, green, blue;
            if (i < kCubeCells) {
                // Red changes slowest and blue fastest, as ConvertRow counts them: cell 100 is
                // levels 2, 4, 4, so 102, 204, 204.
                red = i / (kCubeSide * kCubeSide) * 255 / (kCubeSide - 1);
                green = i / kCubeSide % kCubeSide * 255 / (kCubeSide - 1);
                blue = i % kCubeSide * 255 / (kCubeSide - 1);
            } else {
                red = green = blue = (i - kCubeCells) * 255 / (kGreys - 1);
            }
            cells[i].pixel = static_cast<unsigned long>(i);
            // 8 bits to X's 16: 255 * 257 is 65535, full intensity.
            cells[i].red = static_cast<unsigned short>(red * 257);
            cells[i].green = static_cast<unsigned short>(green * 257);
            cells[i].blue = static_cast<unsigned short>(blue * 257);
            cells[i].flags = DoRed | DoGreen | DoBlue;
        }
        XStoreColors(display, colormap_, cells, 256);
        XSetWindowColormap(display, info.window, colormap_);
        // Without a window manager nobody else would; with one, it does so again on focus.
        XInstallColormap(display, colormap_);
    }

    ~CubeArgbPainter() override
    {
        // The window or its former colormap may be gone by now, which must not end the process.
        // The display itself must still be open.
        RunIgnoringXErrors(info_.display, [&] {
            XSetWindowColormap(info_.display, info_.window, info_.colormap);
            XUninstallColormap(info_.display, colormap_);
            XFreeColormap(info_.display, colormap_);
        });
    }

private:
    void ConvertRow(const uint32_t* in, int width, unsigned char* out) override
    {
        for (int x = 0; x < width; x++) {
            int red = Red(in[x]);
            int green = Green(in[x]);
            int blue = Blue(in[x]);
            int low = std::min({ red, green, blue });
            int high = std::max({ red, green, blue });
            // Near-greys go to the finer ramp: 200, 205, 210 has a mean of 205, level 31 of 40, so
            // cell 247.
            if (high - low <= kGreyTolerance)
                out[x] = static_cast<unsigned char>(kCubeCells + Level((red + green + blue) / 3, kGreys));
            else
                out[x] = static_cast<unsigned char>(
                    (Level(red, kCubeSide) * kCubeSide + Level(green, kCubeSide)) * kCubeSide
                    + Level(blue, kCubeSide));
        }
    }

    Colormap colormap_ = 0;
};

} // namespace

ArgbWindowPainter::~ArgbWindowPainter() = default;

std::unique_ptr<ArgbWindowPainter> MakeArgbWindowPainter(SDL_Window* window)
{
    XWindowInfo info;
    if (!GetXWindowInfo(window, &info))
        return nullptr;
    // The cube painter stores cells 0 to 255, so a smaller colormap will not do.
    if (info.visualClass == PseudoColor && info.depth == 8 && info.colormapSize >= 256)
        return std::make_unique<CubeArgbPainter>(info);
    // Every direct colour on X, not only the depths SDL cannot draw: SDL's window surface is
    // shared memory that any user of the machine can attach.
    if (IsDirectColour(info) && WordPixelBytes(info) != 0)
        return std::make_unique<DirectArgbPainter>(info);
    return nullptr;
}

} // namespace platform
