// The frame drawn through an SDL renderer: the picture at its own size into a streaming
// texture, which the renderer scales into each place, black around it. The way for a GPU.
#include "sdl/SdlTargets.h"

#include "display/PresentationError.h"

namespace platform {

namespace {

// The texture format that the renderer copies to the window fastest: the window's own, when
// the renderer takes it and it is one we write (for the software renderer, a plain copy
// instead of a conversion).
Uint32 ChooseTextureFormat(SDL_Window* window, SDL_Renderer* renderer)
{
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    PixelFormat ours = PixelFormat::Colormap();
    if (PixelFormat::FromSdl(windowFormat, &ours) && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; i++) {
            if (info.texture_formats[i] == windowFormat)
                return windowFormat;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

class RendererTarget final : public Target {
public:
    RendererTarget(SDL_Renderer* renderer, Uint32 sdlFormat, const PixelFormat& format)
        : renderer_(renderer)
        , sdlFormat_(sdlFormat)
        , format_(format)
    {
    }

    ~RendererTarget() override
    {
        DestroyTextures();
        SDL_DestroyRenderer(renderer_);
    }

    const PixelFormat& Format() const override { return format_; }
    bool ScalesPicture() const override { return true; }

    bool Begin(int width, int height, TargetBuffer* buffer) override
    {
        if (texture_ == nullptr || width != width_ || height != height_) {
            if (texture_ != nullptr)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, sdlFormat_, SDL_TEXTUREACCESS_STREAMING,
                width, height);
            if (texture_ == nullptr) {
                // Said once, for the host that asks why nothing is shown.
                if (!failed_)
                    SetPresentationError(
                        std::string("cannot make the screen's texture: ") + SDL_GetError());
                failed_ = true;
                return false;
            }
            failed_ = false;
            // Whole pixels only: a palette picture scaled with blending would show colours
            // that are in no palette.
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            width_ = width;
            height_ = height;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0)
            return false;
        buffer->pixels = static_cast<uint8*>(pixels);
        buffer->pitch = pitch;
        buffer->width = width;
        buffer->height = height;
        buffer->age = 0; // a locked texture's pixels are to be written, not read
        SDL_GetRendererOutputSize(renderer_, &buffer->outWidth, &buffer->outHeight);
        return true;
    }

    bool Present(const TargetChanges& changes) override
    {
        if (texture_ == nullptr)
            return false;
        SDL_UnlockTexture(texture_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (int i = 0; i < changes.placeCount; i++)
            SDL_RenderCopy(renderer_, texture_, nullptr, &changes.places[i]);
        const Overlay* overlay = changes.overlay;
        if (overlay != nullptr && overlay->image != nullptr) {
            if (overlay_ == nullptr || overlayVersion_ != overlay->version) {
                if (overlay_ != nullptr)
                    SDL_DestroyTexture(overlay_);
                overlay_ = SDL_CreateTextureFromSurface(renderer_, overlay->image);
                overlayVersion_ = overlay->version;
            }
            if (overlay_ != nullptr) {
                int outHeight = 0;
                SDL_GetRendererOutputSize(renderer_, nullptr, &outHeight);
                SDL_Rect place { 0, outHeight - overlay->image->h, overlay->image->w,
                    overlay->image->h };
                SDL_RenderCopy(renderer_, overlay_, nullptr, &place);
            }
        }
        SDL_RenderPresent(renderer_);
        return true;
    }

    // The textures are made again at the next Begin.
    void Reset() override { DestroyTextures(); }

private:
    void DestroyTextures()
    {
        if (overlay_ != nullptr)
            SDL_DestroyTexture(overlay_);
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        overlay_ = nullptr;
        texture_ = nullptr;
    }

    SDL_Renderer* const renderer_;
    const Uint32 sdlFormat_;
    const PixelFormat format_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    SDL_Texture* overlay_ = nullptr;
    uint64 overlayVersion_ = 0;
    bool failed_ = false; // the texture could not be made
};

} // namespace

std::unique_ptr<Target> MakeRendererTarget(SDL_Window* window, Uint32 flags, std::string* error)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer == nullptr) {
        *error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 sdlFormat = ChooseTextureFormat(window, renderer);
    PixelFormat format = PixelFormat::Colormap();
    if (!PixelFormat::FromSdl(sdlFormat, &format)) {
        *error = std::string("cannot draw into textures of ") + SDL_GetPixelFormatName(sdlFormat);
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<RendererTarget>(renderer, sdlFormat, format);
}

} // namespace platform
