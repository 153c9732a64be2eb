#include "NativeWindow.h"

#include "Canvas.h"

#include <Window.h>

#include <vector>

namespace platform {

NativeWindow::NativeWindow(BWindow* owner, Canvas* canvas)
    : owner_(owner)
    , canvas_(canvas)
{
}

NativeWindow::~NativeWindow()
{
    Close();
}

void NativeWindow::Open(const std::string& title, int x, int y, int width, int height,
    bool resizable)
{
    RunOnUIThread([&] {
        if (window_ != nullptr)
            return;
        std::string error;
        if (!AcquireVideo(&error))
            return;
        Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (window_ != nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            if (window_ != nullptr)
                SDL_DestroyWindow(window_);
            window_ = nullptr;
            ReleaseVideo();
            return;
        }
        presented_ = 0;
        open_ = true;
        AddUIClient(this);
    });
}

void NativeWindow::Close()
{
    if (!open_)
        return;
    RunOnUIThread([&] {
        if (window_ == nullptr)
            return;
        RemoveUIClient(this);
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        open_ = false;
        ReleaseVideo();
    });
}

void NativeWindow::SetTitle(const std::string& title)
{
    if (!open_)
        return;
    RunOnUIThread([&] {
        if (window_ != nullptr)
            SDL_SetWindowTitle(window_, title.c_str());
    });
}

void NativeWindow::SetFullScreen(bool enable)
{
    if (!open_)
        return;
    RunOnUIThread([&] {
        if (window_ != nullptr)
            SDL_SetWindowFullscreen(window_, enable ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    });
}

void NativeWindow::HandleEvent(const SDL_Event& event)
{
    if (event.type != SDL_WINDOWEVENT || window_ == nullptr
        || event.window.windowID != SDL_GetWindowID(window_))
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        owner_->ResizedByUser(event.window.data1, event.window.data2);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        presented_ = 0;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        owner_->ClosedByUser();
        break;
    default:
        break;
    }
}

UIClock::time_point NativeWindow::Tick(UIClock::time_point now)
{
    owner_->DrawIfDirty();
    if (canvas_->Generation() != presented_)
        Present();
    // Views may draw from any thread; look again at the display's pace.
    return now + std::chrono::milliseconds(16);
}

void NativeWindow::Present()
{
    std::vector<uint32_t> pixels;
    int width, height;
    presented_ = canvas_->Snapshot(&pixels, &width, &height);
    if (texture_ == nullptr || width != textureWidth_ || height != textureHeight_) {
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth_ = width;
        textureHeight_ = height;
    }
    if (texture_ == nullptr)
        return;
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), width * 4);
    SDL_RenderClear(renderer_);
    SDL_Rect target { 0, 0, width, height };
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

} // namespace platform
