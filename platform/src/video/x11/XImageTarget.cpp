// An X window drawn through Xlib by ourselves, at any depth: the buffer is an image of the
// window's own pixels (XWindowImage), kept from one present to the next, and only the parts
// that changed are sent. Every X window is drawn this way on the software path: SDL's own
// window surface would be memory that any user of the machine can attach, and SDL cannot
// draw 8-bit PseudoColor or 30-bit TrueColor at all.
//
// On 8-bit PseudoColor the window gets a colormap of its own (XColormap): for the game kit's
// screen the palette's colours, so that the indices go to the window as they are and a palette
// step redraws nothing; all 256 cells then belong to the palette, so none is black for good,
// and black is the darkest cell of the palette in force (white the brightest). For ARGB
// pictures, a cube of colours and a ramp of greys.
#include "x11/XImageTarget.h"

#include "x11/XColormap.h"
#include "x11/XWindowImage.h"

#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

int Brightness(uint8 red, uint8 green, uint8 blue)
{
    return 3 * red + 6 * green + blue;
}

class XImageTarget final : public Target {
public:
    XImageTarget(SDL_Window* window, const XWindowInfo& info, const PixelFormat& format,
        XColormap::Cells cells, bool ownColormap)
        : window_(window)
        , info_(info)
        , format_(format)
        , palette_(ownColormap && cells == XColormap::Cells::kPalette)
    {
        if (ownColormap)
            colormap_ = std::make_unique<XColormap>(info_, cells);
    }

    const PixelFormat& Format() const override { return format_; }

    bool Begin(int, int, TargetBuffer* buffer) override
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        int age = 1;
        if (image_ == nullptr || image_->Width() != width || image_->Height() != height) {
            image_.reset();
            std::string error;
            auto image = std::make_unique<XWindowImage>(info_.display, info_.window,
                info_.visual, info_.depth, width, height, &error);
            if (!image->Valid())
                return false;
            image_ = std::move(image);
            age = 0;
        }
        buffer->pixels = image_->Pixels();
        buffer->pitch = image_->BytesPerLine();
        buffer->width = width;
        buffer->height = height;
        buffer->age = age;
        buffer->outWidth = buffer->width;
        buffer->outHeight = buffer->height;
        return true;
    }

    bool Present(const TargetChanges& changes) override
    {
        if (image_ == nullptr)
            return false;
        for (int i = 0; i < changes.count; i++) {
            const SDL_Rect& r = changes.rects[i];
            if (!SDL_RectEmpty(&r))
                image_->Put(r.x, r.y, r.w, r.h);
        }
        return true;
    }

    bool FillOnDisplay(const SDL_Rect* rects, int count, uint32 pixel) override
    {
        if (image_ == nullptr)
            return false;
        std::vector<int[4]> boxes(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            boxes[i][0] = rects[i].x;
            boxes[i][1] = rects[i].y;
            boxes[i][2] = rects[i].w;
            boxes[i][3] = rects[i].h;
        }
        image_->Fill(pixel, boxes.data(), count);
        XFlush(info_.display);
        return true;
    }

    bool TakePalette(const rgb_color palette[256]) override
    {
        if (!palette_)
            return false;
        colormap_->Store(palette);
        // The cells kept while they are as dark (or bright) as any: fewer bars to fill.
        int darkest = dark_;
        int brightest = bright_;
        for (int i = 0; i < 256; i++) {
            const rgb_color& c = palette[i];
            int brightness = Brightness(c.red, c.green, c.blue);
            const rgb_color& dark = palette[darkest];
            const rgb_color& bright = palette[brightest];
            if (brightness < Brightness(dark.red, dark.green, dark.blue))
                darkest = i;
            if (brightness > Brightness(bright.red, bright.green, bright.blue))
                brightest = i;
        }
        dark_ = darkest;
        bright_ = brightest;
        return true;
    }

    void MapArgbRow(const uint32* in, int width, uint8* out) const override
    {
        if (!palette_) {
            format_.MapArgbRow(in, width, out);
            return;
        }
        // Only black and white can be counted on in the palette: the bars and the overlay's
        // two colours.
        for (int x = 0; x < width; x++) {
            uint32 argb = in[x];
            int brightness = Brightness((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            out[x] = static_cast<uint8>(brightness >= 5 * 255 ? bright_ : dark_);
        }
    }

    void LeaveToProcessEnd() override
    {
        if (colormap_ != nullptr)
            colormap_->LeaveToProcessEnd();
        (void) colormap_.release();
    }

private:
    SDL_Window* const window_;
    const XWindowInfo info_;
    const PixelFormat format_;
    const bool palette_; // the colormap holds the palette
    std::unique_ptr<XColormap> colormap_;
    std::unique_ptr<XWindowImage> image_;
    int dark_ = 0;
    int bright_ = 0;
};

} // namespace

std::unique_ptr<Target> MakeXImageTarget(SDL_Window* window, XColormap::Cells cells,
    std::string* error)
{
    XWindowInfo info;
    if (!GetXWindowInfo(window, &info)) {
        *error = "the window is no X window that can be read";
        return nullptr;
    }
    if (IsEightBitColormap(info))
        return std::make_unique<XImageTarget>(window, info, PixelFormat::Colormap(), cells, true);
    PixelFormat format = PixelFormat::Colormap();
    int bytes = IsDirectColour(info) ? WordPixelBytes(info) : 0;
    if (bytes == 0
        || !PixelFormat::Direct(bytes, static_cast<uint32>(info.masks[0]),
            static_cast<uint32>(info.masks[1]), static_cast<uint32>(info.masks[2]), &format)) {
        *error = "the X window's visual is neither 8-bit PseudoColor nor direct colour in 16 "
                 "or 32-bit pixels";
        return nullptr;
    }
    return std::make_unique<XImageTarget>(window, info, format, cells, false);
}

} // namespace platform
