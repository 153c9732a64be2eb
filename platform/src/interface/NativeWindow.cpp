#include "NativeWindow.h"

#include "Canvas.h"
#include "Input.h"
#include "video/Backend.h"
#include "video/DisplayFormat.h"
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
        if (window_ != nullptr)
            target_ = MakeWindowTarget(window_, &error);
        if (target_ == nullptr) {
            {
                std::lock_guard<std::mutex> guard(errorLock_);
                openError_ = window_ != nullptr
                    ? error
                    : "cannot open a window: " + WithDisplayFormat(window_, SDL_GetError());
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
            (void) target_.release();
            window_ = nullptr;
            fullScreen_ = false;
            open_ = false;
            return;
        }
        // The X server destroys the child windows with their parent.
        embedded_.clear();
        target_.reset();
        SDL_DestroyWindow(window_);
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

// Runs on the UI thread, from Open and from SetSizeLimits. The limits are copied out first so that
// the lock is not held during the SDL calls.
void NativeWindow::ApplySizeLimits()
{
    if (window_ == nullptr)
        return;
    int limits[4];
    {
        std::lock_guard<std::mutex> guard(errorLock_);
        std::copy(limits_, limits_ + 4, limits);
    }
    // SDL accepts only sizes above zero, so a minimum of 0 becomes 1. A maximum is set only when
    // both its width and its height are positive.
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
    // TranslateEvent sorts out events of other windows by the id; window events are checked
    // against it further down.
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
        // A new size takes the same queue as clicks and keys, so it keeps its place among them
        // when the owner is locked by another thread.
        InputEvent resized;
        resized.kind = InputEvent::kResized;
        resized.width = event.window.data1;
        resized.height = event.window.data2;
        DeliverInput(owner_, resized);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        // The screen's content may be lost although the canvas is unchanged; forgetting the
        // generation makes the next Tick present it again.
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
    bool shown = false;
    uint64_t generation = canvas_->ReadChanges(
        [&](const uint32_t* pixels, int width, int height, const SDL_Rect& changed) {
            shown = PresentPixels(pixels, width, height, changed);
        });
    // Tried again on the next turn while the display wants no frame (the compositor holds
    // every buffer).
    if (shown)
        presented_ = generation;
}

// The backing store at the window's top left, black where the window is larger: only what
// changed since the buffer was last shown, or all of it.
bool NativeWindow::PresentPixels(const uint32_t* pixels, int width, int height,
    const SDL_Rect& changed)
{
    SDL_Rect drawn = changed;
    SDL_UnionRect(&unshown_, &drawn, &unshown_);
    TargetBuffer buffer;
    if (!target_->Begin(width, height, &buffer))
        return false; // what changed waits for the next try
    drawn = unshown_;
    unshown_ = SDL_Rect {};

    const SDL_Rect bounds { 0, 0, buffer.width, buffer.height };
    // A buffer shown `age` presents ago lacks the changes of the age - 1 presents since.
    const int age = buffer.age;
    bool whole = presented_ == 0 || age <= 0 || age - 1 > static_cast<int>(shownChanges_.size())
        || buffer.width != shownWidth_ || buffer.height != shownHeight_;
    SDL_Rect area = drawn;
    for (int i = 0; !whole && i < age - 1; i++)
        SDL_UnionRect(&area, &shownChanges_[static_cast<size_t>(i)], &area);
    if (whole || !SDL_IntersectRect(&area, &bounds, &area))
        area = whole ? bounds : SDL_Rect {};

    const size_t bytes = static_cast<size_t>(target_->Format().Bytes());
    const uint32_t black = 0xFF000000;
    uint8_t blackPixel[4] = {};
    target_->MapArgbRow(&black, 1, blackPixel);
    const int right = area.x + area.w;
    const int inside = std::max(area.x, std::min(right, width)); // where the pixels end
    for (int y = area.y; y < area.y + area.h; y++) {
        uint8_t* row = buffer.pixels + static_cast<size_t>(y) * buffer.pitch;
        int copied = area.x;
        if (y < height && inside > area.x) {
            target_->MapArgbRow(pixels + static_cast<size_t>(y) * width + area.x,
                inside - area.x, row + area.x * bytes);
            copied = inside;
        }
        for (int x = copied; x < right; x++)
            std::memcpy(row + x * bytes, blackPixel, bytes);
    }
    TargetChanges changes;
    changes.rects = &area;
    changes.count = SDL_RectEmpty(&area) ? 0 : 1;
    SDL_Rect all { 0, 0, buffer.width, buffer.height };
    changes.places = &all; // a target that scales shows it at its own size
    changes.placeCount = 1;
    if (!target_->Present(changes))
        return false;
    shownChanges_.push_front(whole ? bounds : drawn);
    if (shownChanges_.size() > kChangesKept)
        shownChanges_.pop_back();
    shownWidth_ = buffer.width;
    shownHeight_ = buffer.height;
    return true;
}

} // namespace platform
