#include "NativeWindow.h"

#include "Canvas.h"
#include "Input.h"
#include "../display/DisplayFormat.h"
#include "../display/WaylandConnectionLoss.h"

#include <Window.h>

#include <algorithm>
#include <cstring>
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
        if (!AcquireVideo(&error)) {
            std::lock_guard<std::mutex> guard(errorLock_);
            openError_ = error;
            return;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
        if (dialog_)
            x = y = SDL_WINDOWPOS_CENTERED;
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        // SDL's software renderer on Wayland would draw into a texture of Mesa's GL.
        if (window_ != nullptr && WindowSurfaceNeedsGL() && UseSoftwareRendering()) {
            std::string ignored; // the renderer is tried instead
            buffers_ = WaylandBuffers::Make(window_, &ignored);
        }
        if (window_ != nullptr && buffers_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr && buffers_ == nullptr) {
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
        // A Wayland window is on screen only once it has been drawn: drawn now, it is there
        // before any window opened after it, as an X window is once mapped.
        if (WindowSurfaceNeedsGL())
            Present();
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
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        buffers_.reset();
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
    EndIfWaylandConnectionLost(window_);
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
    std::vector<uint32_t> pixels;
    int width, height;
    uint64_t generation = canvas_->Snapshot(&pixels, &width, &height);
    if (buffers_ != nullptr) {
        // Tried again on the next turn while the compositor holds every buffer.
        if (PresentInBuffer(pixels.data(), width, height))
            presented_ = generation;
        return;
    }
    presented_ = generation;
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

// The backing store at the window's top left, black where the window is larger.
bool NativeWindow::PresentInBuffer(const uint32_t* pixels, int width, int height)
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    WaylandBuffer* buffer = buffers_->Next(windowWidth, windowHeight);
    if (buffer == nullptr)
        return false;
    int columns = std::min(width, buffer->width);
    for (int y = 0; y < buffer->height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(buffer->pixels)
            + static_cast<size_t>(y) * buffer->pitch);
        int copied = 0;
        if (y < height) {
            std::memcpy(row, pixels + static_cast<size_t>(y) * width, columns * sizeof(uint32_t));
            copied = columns;
        }
        std::fill(row + copied, row + buffer->width, 0u);
    }
    return buffers_->Show(buffer);
}

} // namespace platform
