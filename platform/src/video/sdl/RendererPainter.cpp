// The frame drawn through an SDL renderer: looked up into a streaming texture, which the
// renderer scales into the window. The way for a GPU.
#include "video/FrameConversion.h"
#include "display/MonitorLayout.h"
#include "display/PresentationError.h"
#include "video/ScreenPainter.h"

namespace platform {

namespace {

// The texture format that the renderer copies to the window fastest: the window's own, when
// the renderer takes it (for the software renderer, a plain copy instead of a conversion).
Uint32 ChooseTextureFormat(SDL_Window* window, SDL_Renderer* renderer)
{
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    // The table entries are 32-bit pixels, so a window format of another size, or an indexed one,
    // falls through to ARGB8888.
    if (SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_INDEXED(windowFormat)
        && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; i++) {
            if (info.texture_formats[i] == windowFormat)
                return windowFormat;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// Owns the renderer, the pixel format and both textures. CreateTexture has to succeed before Paint
// can draw; until then Paint returns false.
class RendererPainter final : public ScreenPainter {
public:
    RendererPainter(SDL_Renderer* renderer, SDL_PixelFormat* format, int width, int height)
        : renderer_(renderer)
        , format_(format)
        , width_(width)
        , height_(height)
    {
    }

    ~RendererPainter() override
    {
        // Textures go before their renderer: SDL frees a renderer's textures along with it, and
        // destroying them afterwards would touch freed memory.
        if (overlay_ != nullptr)
            SDL_DestroyTexture(overlay_);
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeFormat(format_);
    }

    bool CreateTexture(std::string* error)
    {
        // Made in format_, the same format that Format() reports, so that pixel tables built from
        // it match the texture.
        texture_ = SDL_CreateTexture(renderer_, format_->format, SDL_TEXTUREACCESS_STREAMING,
            width_, height_);
        if (texture_ == nullptr) {
            *error = std::string("cannot make the screen's texture: ") + SDL_GetError();
            return false;
        }
        // Whole pixels only: a palette picture scaled with blending would show colours that
        // are in no palette.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        return true;
    }

    const SDL_PixelFormat* Format() const override { return format_; }

    bool Paint(const uint8* indices, int width, int height, const uint32 table[256], bool,
        const Overlay* overlay) override
    {
        // A failed upload returns before anything is drawn or presented.
        if (texture_ == nullptr || !UploadFrame(texture_, indices, width, height, table))
            return false;
        int outWidth = 0;
        int outHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Black fills whatever the pictures leave uncovered. The clear is needed each frame, as
        // SDL doesn't keep the back buffer's contents after a present.
        SDL_RenderClear(renderer_);
        // A null source rectangle takes the whole texture, so each place shows the full frame,
        // scaled to that rectangle.
        for (const SDL_Rect& picture : PicturePlaces(width, height, Areas(), outWidth, outHeight))
            SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
        if (overlay != nullptr && overlay->image != nullptr) {
            // The overlay's image is uploaded again only when its version changes or no texture is
            // held. If the upload fails, overlay_ stays null: this frame goes out without the
            // overlay and the next Paint tries again.
            if (overlay_ == nullptr || overlayVersion_ != overlay->version) {
                if (overlay_ != nullptr)
                    SDL_DestroyTexture(overlay_);
                overlay_ = SDL_CreateTextureFromSurface(renderer_, overlay->image);
                overlayVersion_ = overlay->version;
            }
            if (overlay_ != nullptr) {
                // Bottom left corner, unscaled: an image 40 high in an output 1080 high starts at
                // y = 1040.
                SDL_Rect place { 0, outHeight - overlay->image->h, overlay->image->w,
                    overlay->image->h };
                SDL_RenderCopy(renderer_, overlay_, nullptr, &place);
            }
        }
        SDL_RenderPresent(renderer_);
        return true;
    }

    // Drops both textures and makes the frame's again at once, while the overlay's waits for the
    // next Paint that has one. There is no return value, so a failure goes to
    // SetPresentationError, and Paint returns false while texture_ is null.
    void Reset() override
    {
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        if (overlay_ != nullptr)
            SDL_DestroyTexture(overlay_);
        texture_ = nullptr;
        overlay_ = nullptr;
        std::string error;
        if (!CreateTexture(&error))
            SetPresentationError(error);
    }

private:
    SDL_Renderer* renderer_;
    SDL_PixelFormat* format_;
    const int width_;
    const int height_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* overlay_ = nullptr;
    // Has meaning only while overlay_ is set; a null overlay_ forces an upload whatever the
    // version.
    uint64 overlayVersion_ = 0;
};

} // namespace

std::unique_ptr<ScreenPainter> MakeRendererPainter(SDL_Window* window, Uint32 flags, int width,
    int height, std::string* error)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer == nullptr) {
        *error = std::string("cannot draw into the screen's window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_PixelFormat* format = SDL_AllocFormat(ChooseTextureFormat(window, renderer));
    if (format == nullptr) {
        *error = std::string("cannot make the screen's texture: ") + SDL_GetError();
        // No painter owns the renderer yet, so it is released by hand here.
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    // From here the painter owns renderer and format, and its destructor releases both if
    // CreateTexture fails below.
    auto painter = std::make_unique<RendererPainter>(renderer, format, width, height);
    if (!painter->CreateTexture(error))
        return nullptr;
    return painter;
}

} // namespace platform
