// The frame drawn straight into the window's own surface, which on X is the window's frame
// buffer in shared memory: each index is looked up once and written, scaled, where it is
// shown, and only the picture's part of the window is sent to the X server. The way for the
// software path.
#include "video/FrameConversion.h"
#include "display/MonitorLayout.h"
#include "video/ScreenPainter.h"

#include <vector>

namespace platform {

namespace {

class SurfacePainter final : public ScreenPainter {
public:
    SurfacePainter(SDL_Window* window, SDL_PixelFormat* format)
        : window_(window)
        , format_(format)
        , black_(SDL_MapRGB(format, 0, 0, 0))
    {
    }

    ~SurfacePainter() override { SDL_FreeFormat(format_); }

    const SDL_PixelFormat* Format() const override { return format_; }

    bool Paint(const uint8* indices, int width, int height, const uint32 table[256],
        bool whole, const Overlay* overlay) override;

private:
    SDL_Window* const window_;
    SDL_PixelFormat* const format_;
    const uint32 black_;
    std::vector<FrameScaler> scalers_; // one for each place the picture is shown
    // The surface last drawn into: a window that changes size gets a new one, whose pixels
    // are undefined.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    SDL_Rect overlayPlace_ {}; // where the overlay was drawn last, or empty
};

bool SurfacePainter::Paint(const uint8* indices, int width, int height,
    const uint32 table[256], bool whole, const Overlay* overlay)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->format != format_->format)
        return false;
    if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        overlayPlace_ = SDL_Rect {};
        whole = true;
    }

    std::vector<SDL_Rect> pictures = PicturePlaces(width, height, Areas(), surface->w,
        surface->h);
    if (whole)
        SDL_FillRect(surface, nullptr, black_);
    else if (!SDL_RectEmpty(&overlayPlace_))
        SDL_FillRect(surface, &overlayPlace_, black_); // the part in the picture is redrawn

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    scalers_.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); i++) {
        const SDL_Rect& picture = pictures[i];
        if (SDL_RectEmpty(&picture))
            continue;
        uint8* origin = static_cast<uint8*>(surface->pixels)
            + static_cast<size_t>(picture.y) * surface->pitch
            + static_cast<size_t>(picture.x) * sizeof(uint32);
        scalers_[i].Scale(indices, width, height, table, origin, surface->pitch, picture.w,
            picture.h);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);

    std::vector<SDL_Rect> changed = pictures;
    SDL_Rect overlayChange = overlayPlace_;
    overlayPlace_ = SDL_Rect {};
    if (overlay != nullptr && overlay->image != nullptr) {
        SDL_Rect place { 0, surface->h - overlay->image->h, overlay->image->w,
            overlay->image->h };
        // The blit clips `place` to the surface.
        if (SDL_BlitSurface(overlay->image, nullptr, surface, &place) == 0)
            overlayPlace_ = place;
    }
    SDL_UnionRect(&overlayChange, &overlayPlace_, &overlayChange);
    if (!SDL_RectEmpty(&overlayChange))
        changed.push_back(overlayChange);
    int status = whole ? SDL_UpdateWindowSurface(window_)
                       : SDL_UpdateWindowSurfaceRects(window_, changed.data(),
                           static_cast<int>(changed.size()));
    return status == 0;
}

} // namespace

std::unique_ptr<ScreenPainter> MakeSurfacePainter(SDL_Window* window, std::string* error)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_PixelFormat* format = surface != nullptr ? SDL_AllocFormat(surface->format->format)
                                                 : nullptr;
    if (format == nullptr || format->BytesPerPixel != 4) {
        *error = std::string("cannot draw into the screen's window: ") + SDL_GetError();
        if (format != nullptr)
            SDL_FreeFormat(format);
        return nullptr;
    }
    return std::make_unique<SurfacePainter>(window, format);
}

} // namespace platform
