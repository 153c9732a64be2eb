#include "NativeWindow.h"

#include "Canvas.h"
#include "Input.h"
#include "../display/DisplayFormat.h"
#include "../display/XFullScreen.h"

#include <Window.h>

#include <algorithm>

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
        if (!AcquireVideo(&error)) {
            std::lock_guard<std::mutex> guard(errorLock_);
            openError_ = error;
            return;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
        if (dialog_)
            x = y = SDL_WINDOWPOS_CENTERED;
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (window_ != nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            {
                std::lock_guard<std::mutex> guard(errorLock_);
                openError_ = "cannot open a window: " + WithDisplayFormat(window_, SDL_GetError());
            }
            if (window_ != nullptr)
                SDL_DestroyWindow(window_);
            window_ = nullptr;
            ReleaseVideo();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(errorLock_);
            openError_.clear();
        }
        ApplySizeLimits();
        if (dialog_)
            SDL_RaiseWindow(window_);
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
        fullScreen_ = false;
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
        if (window_ == nullptr || enable == fullScreen_)
            return;
        if (!IsX11Window(window_)) {
            if (SDL_SetWindowFullscreen(window_, enable ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
                fullScreen_ = enable;
            return;
        }
        // On X without SDL's waits (XFullScreen.h): the window's own place is kept for its
        // return.
        int display = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
            return;
        if (enable) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        }
        ChangeFullScreen(window_, enable, bounds, windowed_);
        fullScreen_ = enable;
    });
}

void NativeWindow::SetSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight)
{
    {
        std::lock_guard<std::mutex> guard(errorLock_);
        limits_[0] = minWidth;
        limits_[1] = maxWidth;
        limits_[2] = minHeight;
        limits_[3] = maxHeight;
    }
    if (open_)
        RunOnUIThread([&] { ApplySizeLimits(); });
}

void NativeWindow::ApplySizeLimits()
{
    if (window_ == nullptr)
        return;
    int limits[4];
    {
        std::lock_guard<std::mutex> guard(errorLock_);
        std::copy(limits_, limits_ + 4, limits);
    }
    SDL_SetWindowMinimumSize(window_, std::max(limits[0], 1), std::max(limits[2], 1));
    if (limits[1] > 0 && limits[3] > 0)
        SDL_SetWindowMaximumSize(window_, limits[1], limits[3]);
}

std::string NativeWindow::OpenError() const
{
    std::lock_guard<std::mutex> guard(errorLock_);
    return openError_;
}

void NativeWindow::HandleEvent(const SDL_Event& event)
{
    if (window_ == nullptr)
        return;
    Uint32 id = SDL_GetWindowID(window_);
    if (event.type != SDL_WINDOWEVENT) {
        InputEvent input;
        if (TranslateEvent(event, id, &input))
            DeliverInput(owner_, input);
        return;
    }
    if (event.window.windowID != id)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        InputEvent resized;
        resized.kind = InputEvent::kResized;
        resized.width = event.window.data1;
        resized.height = event.window.data2;
        DeliverInput(owner_, resized);
        break;
    }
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
    // Input that found the window locked by another thread is handled once it is free.
    DeliverPendingInput(owner_);
    owner_->DrawIfDirty();
    if (canvas_->Generation() != presented_)
        Present();
    // Views may draw from any thread; look again at the display's pace.
    return now + std::chrono::milliseconds(16);
}

void NativeWindow::Present()
{
    // Straight from the backing store into the texture: a copy of the window's pixels in
    // between would cost as much memory again.
    bool updated = false;
    presented_ = canvas_->Read([&](const uint32_t* pixels, int width, int height) {
        if (texture_ == nullptr || width != textureWidth_ || height != textureHeight_) {
            if (texture_ != nullptr)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth_ = width;
            textureHeight_ = height;
        }
        updated = texture_ != nullptr && SDL_UpdateTexture(texture_, nullptr, pixels, width * 4) == 0;
    });
    if (!updated)
        return;
    SDL_RenderClear(renderer_);
    SDL_Rect target { 0, 0, textureWidth_, textureHeight_ };
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

} // namespace platform
