// A Wayland window's pixels in shared-memory buffers of our own (WaylandBuffers), which the
// compositor reads directly: the way for the software path on Wayland, where SDL's own window
// surface would be a texture drawn by Mesa's GL on the CPU. A buffer keeps what was drawn
// into it, frames behind the one shown, and only the parts that changed are damaged.
#include "wayland/ShmTarget.h"

#include "wayland/WaylandBuffers.h"

namespace platform {

namespace {

class ShmTarget final : public Target {
public:
    ShmTarget(SDL_Window* window, std::unique_ptr<WaylandBuffers> buffers,
        const PixelFormat& format)
        : window_(window)
        , buffers_(std::move(buffers))
        , format_(format)
    {
    }

    const PixelFormat& Format() const override { return format_; }

    bool Begin(int, int, TargetBuffer* buffer) override
    {
        // Until the compositor asks for the next frame, the frame waits (the caller tries
        // again at its next turn).
        if (!buffers_->FrameWanted())
            return false;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        current_ = buffers_->Next(width, height);
        if (current_ == nullptr)
            return false;
        buffer->pixels = static_cast<uint8*>(current_->pixels);
        buffer->pitch = current_->pitch;
        buffer->width = current_->width;
        buffer->height = current_->height;
        buffer->age = current_->shownAt == 0
            ? 0
            : static_cast<int>(presents_ - current_->shownAt + 1);
        buffer->outWidth = buffer->width;
        buffer->outHeight = buffer->height;
        return true;
    }

    bool Present(const TargetChanges& changes) override
    {
        if (current_ == nullptr)
            return false;
        WaylandBuffer* shown = current_;
        current_ = nullptr;
        shown->shownAt = ++presents_;
        return buffers_->Show(shown, changes.rects, changes.count);
    }

    bool Waiting() override { return !buffers_->FrameWanted(); }

private:
    SDL_Window* const window_;
    const std::unique_ptr<WaylandBuffers> buffers_;
    const PixelFormat format_;
    WaylandBuffer* current_ = nullptr; // between Begin and Present
    uint64 presents_ = 0;
};

} // namespace

std::unique_ptr<Target> MakeShmTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<WaylandBuffers> buffers = WaylandBuffers::Make(window, error);
    PixelFormat format = PixelFormat::Colormap();
    if (buffers == nullptr || !PixelFormat::FromSdl(SDL_PIXELFORMAT_RGB888, &format)) {
        *error = "cannot draw into the window: " + *error;
        return nullptr;
    }
    return std::make_unique<ShmTarget>(window, std::move(buffers), format);
}

} // namespace platform
