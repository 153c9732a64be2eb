#include "SdlScreen.h"

#include "FrameConversion.h"
#include "PresentationError.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// A mouse that moves more than this many pixels from where it was first seen is the user.
const int kPointerSlack = 10;

const int kFallbackRefreshRate = 60;

// The texture format that the renderer copies to the window fastest: the window's own, when
// the renderer takes it (for the software renderer, a plain copy instead of a conversion).
Uint32 ChooseTextureFormat(SDL_Window* window, SDL_Renderer* renderer)
{
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_INDEXED(windowFormat)
        && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; i++) {
            if (info.texture_formats[i] == windowFormat)
                return windowFormat;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

SdlScreen::SdlScreen(const WindowStyle& style)
    : style_(style)
{
}

SdlScreen::~SdlScreen()
{
    Close();
}

status_t SdlScreen::Open(const char* title, const uint8* frameBuffer, int width, int height)
{
    frameBuffer_ = frameBuffer;
    width_ = width;
    height_ = height;
    std::string error;
    bool opened = false;
    RunOnUIThread([&] { opened = OpenOnUIThread(title, &error); });
    if (!opened) {
        SetPresentationError(error);
        return B_ERROR;
    }
    opened_ = true;
    return B_OK;
}

bool SdlScreen::OpenOnUIThread(const char* title, std::string* error)
{
    if (!AcquireVideo(error))
        return false;
    holdsVideo_ = true;

    bool software = UseSoftwareRendering();

    Uint32 flags = SDL_WINDOW_HIDDEN;
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, style_.width,
        style_.height };
    if (style_.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (style_.fullScreen) {
        // Full screen on X is the window manager's doing; with none (a bare X server, Xvfb)
        // the window would keep its first size while SDL believed it covered the screen. So
        // it is made to cover the screen from the start, and without a frame.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        if (SDL_GetDisplayBounds(0, &place) != 0)
            place = SDL_Rect { 0, 0, style_.width, style_.height };
    }
    window_ = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (window_ == nullptr) {
        *error = std::string("cannot create the screen's window: ") + SDL_GetError();
        CloseOnUIThread();
        return false;
    }

    if (!software)
        renderer_ = SDL_CreateRenderer(window_, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        *error = std::string("cannot draw into the screen's window: ") + SDL_GetError();
        CloseOnUIThread();
        return false;
    }
    if (!CreateTexture(error)) {
        CloseOnUIThread();
        return false;
    }

    // Vsync paces the GPU path, and does nothing on the software one: the loop keeps to the
    // refresh rate by its own clock in both cases.
    SDL_DisplayMode mode;
    int rate = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    if (rate <= 0)
        rate = kFallbackRefreshRate;
    period_ = std::chrono::duration_cast<UIClock::duration>(std::chrono::seconds(1)) / rate;

    frame_.assign(static_cast<size_t>(width_) * height_, 0);
    {
        std::lock_guard<std::mutex> lock(paletteLock_);
        shownGeneration_ = paletteGeneration_;
        BuildPixelTable(palette_, format_, pixelTable_);
    }
    AddUIClient(this);
    open_ = true;
    return true;
}

bool SdlScreen::CreateTexture(std::string* error)
{
    Uint32 format = ChooseTextureFormat(window_, renderer_);
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width_,
        height_);
    if (format_ == nullptr)
        format_ = SDL_AllocFormat(format);
    if (texture_ == nullptr || format_ == nullptr) {
        *error = std::string("cannot make the screen's texture: ") + SDL_GetError();
        return false;
    }
    // Whole pixels only: a palette picture scaled with blending would show colours that are
    // in no palette.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

void SdlScreen::Show()
{
    RunOnUIThread([this] {
        if (!open_ || shown_)
            return;
        SDL_ShowWindow(window_);
        if (style_.fullScreen)
            SDL_RaiseWindow(window_);
        if (style_.hidePointer && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) {
            SDL_ShowCursor(SDL_DISABLE);
            pointerHidden_ = true;
        }
        shown_ = true;
        redraw_ = true;
        nextPresent_ = UIClock::now();
        Tick(nextPresent_);
    });
}

void SdlScreen::PaletteChanged(const rgb_color palette[256])
{
    std::lock_guard<std::mutex> lock(paletteLock_);
    std::memcpy(palette_, palette, sizeof palette_);
    paletteGeneration_++;
}

void SdlScreen::Close()
{
    if (!opened_)
        return;
    RunOnUIThread([this] { CloseOnUIThread(); });
    opened_ = false;
}

void SdlScreen::CloseOnUIThread()
{
    if (open_)
        RemoveUIClient(this);
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    if (format_ != nullptr)
        SDL_FreeFormat(format_);
    if (pointerHidden_)
        SDL_ShowCursor(SDL_ENABLE);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    format_ = nullptr;
    pointerHidden_ = false;
    open_ = false;
    shown_ = false;
    if (holdsVideo_)
        ReleaseVideo();
    holdsVideo_ = false;
}

bool SdlScreen::IsOurs(Uint32 windowID) const
{
    // Input that SDL cannot place in a window (no window has the focus) counts as well.
    return windowID == 0 || windowID == SDL_GetWindowID(window_);
}

void SdlScreen::FollowPointer(int x, int y)
{
    if (!pointerAnchored_) {
        pointerAnchored_ = true;
        anchorX_ = x;
        anchorY_ = y;
        return;
    }
    int dx = x - anchorX_;
    int dy = y - anchorY_;
    if (dx * dx + dy * dy > kPointerSlack * kPointerSlack) {
        anchorX_ = x;
        anchorY_ = y;
        NotifyUserInput();
    }
}

void SdlScreen::HandleEvent(const SDL_Event& event)
{
    if (!shown_)
        return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window_))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            NotifyUserInput();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (IsOurs(event.key.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (IsOurs(event.button.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEWHEEL:
        if (IsOurs(event.wheel.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEMOTION:
        if (IsOurs(event.motion.windowID))
            FollowPointer(event.motion.x, event.motion.y);
        break;
    case SDL_RENDER_DEVICE_RESET: {
        // The renderer lost its textures: make ours again.
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        std::string error;
        if (!CreateTexture(&error))
            SetPresentationError(error);
        redraw_ = true;
        break;
    }
    }
}

UIClock::time_point SdlScreen::Tick(UIClock::time_point now)
{
    if (!shown_)
        return UIClock::time_point::max();
    if (now < nextPresent_)
        return nextPresent_;

    bool changed = TakeFrame(frameBuffer_, frame_.data(), frame_.size());
    rgb_color palette[256];
    bool recoloured = false;
    {
        std::lock_guard<std::mutex> lock(paletteLock_);
        if (paletteGeneration_ != shownGeneration_) {
            shownGeneration_ = paletteGeneration_;
            std::memcpy(palette, palette_, sizeof palette);
            recoloured = true;
        }
    }
    if (recoloured) {
        BuildPixelTable(palette, format_, pixelTable_);
        changed = true;
    }
    if (changed || redraw_)
        Present();

    nextPresent_ += period_;
    if (nextPresent_ <= now)
        nextPresent_ = now + period_;
    return nextPresent_;
}

void SdlScreen::Present()
{
    if (texture_ == nullptr
        || !UploadFrame(texture_, frame_.data(), width_, height_, pixelTable_))
        return;
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
    SDL_Rect picture = FitPicture(width_, height_, outWidth, outHeight);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    redraw_ = false;
}

} // namespace platform
