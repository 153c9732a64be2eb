#include "NativeWindow.h"

#include "Canvas.h"
#include "Input.h"
#include "video/ArgbWindowPainter.h"
#include "video/Backend.h"
#include "video/DisplayFormat.h"
#include "video/XImagePainter.h"
#include "video/WindowWithoutGL.h"

#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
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
        SDL_Rect screen;
        bool fullScreen = fullScreenWanted_ && SDL_GetDisplayBounds(0, &screen) == 0;
        if (fullScreen) {
            // Without a window manager nobody else would make it cover the screen.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            x = screen.x;
            y = screen.y;
            width = screen.w;
            height = screen.h;
        }
        // A dialog, to the window manager: tiling ones float it instead of making it a tile.
        bool floating = (dialog_ || floating_) && !fullScreen;
        if (floating)
            SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
        window_ = CreateWindowForSoftwarePath(title.c_str(), x, y, width, height, flags);
        if (floating)
            SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
        fullScreen_ = window_ != nullptr && fullScreen;
        // X windows are drawn into by our own means: SDL's window surface, under its software
        // renderer, is shared memory open to every user, and SDL cannot draw 8-bit
        // PseudoColor or 30-bit TrueColor at all. SDL's software renderer on Wayland would
        // draw into a texture of Mesa's GL.
        if (window_ != nullptr)
            xPainter_ = MakeArgbWindowPainter(window_);
        if (window_ != nullptr && xPainter_ == nullptr && WindowSurfaceNeedsGL()
            && UseSoftwareRendering()) {
            std::string ignored; // the renderer is tried instead
            buffers_ = WaylandBuffers::Make(window_, &ignored);
        }
        // One made without GL has nothing else to draw into it.
        if (window_ != nullptr && xPainter_ == nullptr && buffers_ == nullptr
            && !MadeWithoutGL(window_))
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr && xPainter_ == nullptr && buffers_ == nullptr) {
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
        WaitOnDisplayOf(window_);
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
        if (DisplayLeftToProcessEnd()) {
            // Never destroyed: the process's end takes the window and its pixels back.
            (void) xPainter_.release();
            (void) buffers_.release();
            texture_ = nullptr;
            renderer_ = nullptr;
            window_ = nullptr;
            fullScreen_ = false;
            open_ = false;
            return;
        }
        // The X server destroys the child windows with their parent.
        embedded_.clear();
        xPainter_.reset();
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        buffers_.reset();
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
    fullScreenWanted_ = enable;
    if (!open_ || DisplayLeftToProcessEnd())
        return;
    RunOnUIThread([&] {
        if (window_ == nullptr || enable == fullScreen_)
            return;
        if (CurrentBackend().setFullScreen(window_, enable, &windowed_))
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

namespace {

SDL_Rect ToWindowArea(BRect rect)
{
    int left = static_cast<int>(std::lround(rect.left));
    int top = static_cast<int>(std::lround(rect.top));
    int right = static_cast<int>(std::lround(rect.right));
    int bottom = static_cast<int>(std::lround(rect.bottom));
    return { left, top, std::max(right - left + 1, 1), std::max(bottom - top + 1, 1) };
}

} // namespace

unsigned long NativeWindow::EmbedXWindow(BView* view, std::string* error)
{
    unsigned long made = 0;
    RunOnUIThread([&] {
        if (window_ == nullptr) {
            *error = "the window is not shown";
            return;
        }
        BRect area = view->ConvertToWindow(view->Bounds());
        made = CurrentBackend().embedChild(window_, ToWindowArea(area), error);
        if (made != 0)
            embedded_.push_back({ view, made, area });
    });
    return made;
}

unsigned long NativeWindow::XWindowId()
{
    unsigned long id = 0;
    RunOnUIThread([&] {
        if (window_ != nullptr)
            id = CurrentBackend().handles(window_).xWindow;
    });
    return id;
}

void NativeWindow::PlaceEmbeddedWindows()
{
    if (window_ == nullptr)
        return;
    for (Embedded& child : embedded_) {
        BRect area = child.view->ConvertToWindow(child.view->Bounds());
        if (area == child.placed)
            continue;
        CurrentBackend().placeChild(window_, child.xWindow, ToWindowArea(area));
        child.placed = area;
    }
}

void NativeWindow::ForgetEmbedded(BView* view)
{
    auto gone = [view](const Embedded& child) { return child.view == view; };
    if (!open_ || std::none_of(embedded_.begin(), embedded_.end(), gone))
        return;
    RunOnUIThread([&] {
        if (window_ == nullptr)
            return;
        for (const Embedded& child : embedded_) {
            if (child.view == view)
                CurrentBackend().destroyChild(window_, child.xWindow);
        }
        embedded_.erase(std::remove_if(embedded_.begin(), embedded_.end(), gone), embedded_.end());
    });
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
    CurrentBackend().endIfConnectionLost(window_);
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
    // Straight from the backing store: a copy of the window's pixels in between would cost as
    // much memory again.
    bool updated = false;
    bool bufferTaken = false;
    uint64_t generation = canvas_->Read([&](const uint32_t* pixels, int width, int height) {
        if (xPainter_ != nullptr) {
            xPainter_->Paint(pixels, width, height);
            return;
        }
        if (buffers_ != nullptr) {
            bufferTaken = PresentInBuffer(pixels, width, height);
            return;
        }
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
    if (xPainter_ != nullptr) {
        presented_ = generation;
        return;
    }
    if (buffers_ != nullptr) {
        // Tried again on the next turn while the compositor holds every buffer.
        if (bufferTaken)
            presented_ = generation;
        return;
    }
    presented_ = generation;
    if (!updated)
        return;
    SDL_RenderClear(renderer_);
    SDL_Rect target { 0, 0, textureWidth_, textureHeight_ };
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
