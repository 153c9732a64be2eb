// The frame drawn into shared-memory buffers that the Wayland compositor shows as the
// window's contents: each index is looked up once and written, scaled, where it is shown.
// The way for the software path on Wayland, as the window's own surface is on X.
#include "video/FrameConversion.h"
#include "video/ScreenPainter.h"
#include "video/WaylandBuffers.h"

namespace platform {

namespace {

class WaylandShmPainter final : public ScreenPainter {
public:
    WaylandShmPainter(SDL_Window* window, std::unique_ptr<WaylandBuffers> buffers)
        : window_(window)
        , buffers_(std::move(buffers))
        , format_(SDL_AllocFormat(SDL_PIXELFORMAT_RGB888))
        , black_(SDL_MapRGB(format_, 0, 0, 0))
    {
    }

    ~WaylandShmPainter() override { SDL_FreeFormat(format_); }

    const SDL_PixelFormat* Format() const override { return format_; }

    bool Paint(const uint8* indices, int width, int height, const uint32 table[256],
        bool whole, const Overlay* overlay) override;

private:
    SDL_Window* const window_;
    const std::unique_ptr<WaylandBuffers> buffers_;
    SDL_PixelFormat* const format_;
    const uint32 black_;
    FrameScaler scaler_;
};

bool WaylandShmPainter::Paint(const uint8* indices, int width, int height,
    const uint32 table[256], bool whole, const Overlay* overlay)
{
    // Until the compositor asks for the next frame, the frame waits (the screen tries again
    // at its next turn).
    if (!buffers_->FrameWanted())
        return false;
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetWindowSize(window_, &outWidth, &outHeight);
    WaylandBuffer* buffer = buffers_->Next(outWidth, outHeight);
    if (buffer == nullptr)
        return false;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(buffer->pixels, buffer->width,
        buffer->height, 32, buffer->pitch, format_->format);
    if (target == nullptr)
        return false;

    // The bars are drawn once into each buffer; the picture, and the overlay (its place in
    // the buffer is its mark), at every frame, since the buffer may be frames behind.
    if (whole || !buffer->drawn)
        SDL_FillRect(target, nullptr, black_);
    else if (!SDL_RectEmpty(&buffer->mark))
        SDL_FillRect(target, &buffer->mark, black_);
    buffer->drawn = true;
    buffer->mark = SDL_Rect {};

    SDL_Rect picture = FitPicture(width, height, buffer->width, buffer->height);
    uint8* origin = static_cast<uint8*>(buffer->pixels)
        + static_cast<size_t>(picture.y) * buffer->pitch
        + static_cast<size_t>(picture.x) * sizeof(uint32);
    scaler_.Scale(indices, width, height, table, origin, buffer->pitch, picture.w, picture.h);
    if (overlay != nullptr && overlay->image != nullptr) {
        SDL_Rect place { 0, buffer->height - overlay->image->h, overlay->image->w,
            overlay->image->h };
        // The blit clips `place` to the buffer.
        if (SDL_BlitSurface(overlay->image, nullptr, target, &place) == 0)
            buffer->mark = place;
    }
    SDL_FreeSurface(target);
    return buffers_->Show(buffer);
}

} // namespace

std::unique_ptr<ScreenPainter> MakeWaylandShmPainter(SDL_Window* window, std::string* error)
{
    std::unique_ptr<WaylandBuffers> buffers = WaylandBuffers::Make(window, error);
    if (buffers == nullptr) {
        *error = "cannot draw into the screen's window: " + *error;
        return nullptr;
    }
    return std::make_unique<WaylandShmPainter>(window, std::move(buffers));
}

} // namespace platform
