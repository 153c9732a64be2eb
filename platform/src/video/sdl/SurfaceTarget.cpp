// SDL's own window surface as the buffer: drawn into where it lies, and only the parts that
// changed are sent. The way for any video driver other than X11 and Wayland, which have
// targets of their own.
#include "sdl/SdlTargets.h"

namespace platform {

namespace {

class SurfaceTarget final : public Target {
public:
    SurfaceTarget(SDL_Window* window, const PixelFormat& format, Uint32 sdlFormat)
        : window_(window)
        , format_(format)
        , sdlFormat_(sdlFormat)
    {
    }

    const PixelFormat& Format() const override { return format_; }

    bool Begin(int, int, TargetBuffer* buffer) override
    {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr || surface->format->format != sdlFormat_)
            return false;
        // A window that changes size gets a new surface, whose pixels are undefined.
        int age = 1;
        if (surface != surface_ || surface->w != width_ || surface->h != height_) {
            surface_ = surface;
            width_ = surface->w;
            height_ = surface->h;
            age = 0;
        }
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        locked_ = SDL_MUSTLOCK(surface);
        buffer->pixels = static_cast<uint8*>(surface->pixels);
        buffer->pitch = surface->pitch;
        buffer->width = surface->w;
        buffer->height = surface->h;
        buffer->age = age;
        buffer->outWidth = buffer->width;
        buffer->outHeight = buffer->height;
        return true;
    }

    bool Present(const TargetChanges& changes) override
    {
        if (surface_ == nullptr)
            return false;
        if (locked_)
            SDL_UnlockSurface(surface_);
        locked_ = false;
        if (changes.count == 0)
            return true;
        return SDL_UpdateWindowSurfaceRects(window_, changes.rects, changes.count) == 0;
    }

private:
    SDL_Window* const window_;
    const PixelFormat format_;
    const Uint32 sdlFormat_;
    SDL_Surface* surface_ = nullptr; // the surface last drawn into
    int width_ = 0;
    int height_ = 0;
    bool locked_ = false;
};

} // namespace

std::unique_ptr<Target> MakeSurfaceTarget(SDL_Window* window, std::string* error)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    PixelFormat format = PixelFormat::Colormap();
    if (surface == nullptr) {
        *error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!PixelFormat::FromSdl(surface->format->format, &format)) {
        *error = std::string("cannot draw into the window's pixels of ")
            + SDL_GetPixelFormatName(surface->format->format);
        return nullptr;
    }
    return std::make_unique<SurfaceTarget>(window, format, surface->format->format);
}

} // namespace platform
