#include "WindowPresenter.h"

#include "video/Scaling.h"
#include "display/PresentationError.h"
#include "video/XVisibility.h"

#include <platform/ThreadHold.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// A display that reports no refresh rate is a virtual or remote one (Xvfb, a VNC server, a
// forwarded connection), where every frame shown is copied or sent on once more: 30 frames a
// second are plenty there, and cost half of what the usual 60 would.
const int kFallbackRefreshRate = 30;

// X says nothing when DPMS powers the screen off or on: it is asked this often.
constexpr auto kPowerCheckInterval = std::chrono::seconds(1);
// A compositor that asks for no frame for this long shows none of the screen's windows: the
// threads that draw are held until it asks again.
constexpr auto kUnaskedForLong = std::chrono::milliseconds(500);

} // namespace

WindowPresenter::WindowPresenter(bool showFrameRate)
    : showFrameRate_(showFrameRate)
{
}

WindowPresenter::~WindowPresenter() = default;

status_t WindowPresenter::Open(const char* title, const uint8* frameBuffer, int width, int height)
{
    frameBuffer_ = frameBuffer;
    width_ = width;
    height_ = height;
    std::string error;
    bool opened = false;
    RunOnUIThread([&] { opened = OpenOnUIThread(title, &error); });
    if (!opened) {
        SetPresentationError(error, foundNoDisplay_);
        return B_ERROR;
    }
    opened_ = true;
    return B_OK;
}

bool WindowPresenter::OpenOnUIThread(const char* title, std::string* error)
{
    if (!AcquireVideo(error)) {
        foundNoDisplay_ = true;
        return false;
    }
    holdsVideo_ = true;

    bool software = UseSoftwareRendering();
    window_ = MakeWindow(title, &software, error);
    if (window_ == nullptr) {
        CloseOnUIThread();
        return false;
    }
    WaitOnDisplayOf(window_);
    if (WatchXVisibility(window_)) {
        visibilityWatched_ = true;
        keptSysWmState_ = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    std::unique_ptr<Target> target = MakeScreenTarget(window_, software, error);
    if (target != nullptr)
        compose_ = std::make_unique<Compose>(std::move(target));
    if (compose_ == nullptr) {
        CloseOnUIThread();
        return false;
    }
    compose_->SetAreas(PictureAreas());
    software_ = software;
    AddMoreWindows();
    if (showFrameRate_)
        frameRate_ = std::make_unique<FrameRateOverlay>();
    timing_ = PresentTiming::FromEnvironment();

    // Vsync paces the GPU path, and does nothing on the software one: the loop keeps to the
    // refresh rate by its own clock in both cases.
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0
        ? mode.refresh_rate
        : 0;
    if (rate <= 0)
        rate = kFallbackRefreshRate;
    period_ = std::chrono::duration_cast<UIClock::duration>(std::chrono::seconds(1)) / rate;

    lastLook_.assign(static_cast<size_t>(width_) * height_, 0);
    {
        std::lock_guard<std::mutex> lock(paletteLock_);
        shownGeneration_ = paletteGeneration_;
        compose_->SetPalette(palette_);
        for (MoreWindow& more : more_)
            more.compose->SetPalette(palette_);
    }
    AddUIClient(this);
    open_ = true;
    return true;
}

void WindowPresenter::Show()
{
    RunOnUIThread([this] {
        if (!open_ || shown_ || stopped_)
            return;
        ShowWindow();
        for (MoreWindow& more : more_) {
            SDL_ShowWindow(more.window);
            SDL_RaiseWindow(more.window);
        }
        shown_ = true;
        redraw_ = true;
        nextPresent_ = UIClock::now();
        Tick(nextPresent_);
    });
}

void WindowPresenter::PaletteChanged(const rgb_color palette[256])
{
    std::lock_guard<std::mutex> lock(paletteLock_);
    std::memcpy(palette_, palette, sizeof palette_);
    paletteGeneration_++;
}

void WindowPresenter::Close()
{
    if (!opened_)
        return;
    if (DisplayLeftToProcessEnd())
        RunOnUIThread([this] { AbandonOnUIThread(); });
    else
        RunOnUIThread([this] { CloseOnUIThread(); });
    opened_ = false;
}

void WindowPresenter::AbandonOnUIThread()
{
    if (open_)
        RemoveUIClient(this);
    if (hidden_ != 0)
        HoldSpawnedThreads(false);
    hidden_ = 0;
    ReportTiming();
    // Never freed: the process ends before anything could use them again, and its end gives
    // back the targets' memory, the window and the display connection (with video held).
    if (compose_ != nullptr)
        compose_->LeaveToProcessEnd();
    (void) compose_.release();
    for (MoreWindow& more : more_) {
        more.compose->LeaveToProcessEnd();
        (void) more.compose.release();
    }
    more_.clear();
    (void) frameRate_.release();
    window_ = nullptr;
    open_ = false;
    shown_ = false;
    stopped_ = true;
    holdsVideo_ = false;
}

void WindowPresenter::CloseOnUIThread()
{
    if (open_)
        RemoveUIClient(this);
    if (hidden_ != 0)
        HoldSpawnedThreads(false);
    hidden_ = 0;
    if (visibilityWatched_ && keptSysWmState_ == SDL_DISABLE)
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    visibilityWatched_ = false;
    ReportTiming();
    timing_.reset();
    frameRate_.reset();
    compose_.reset();
    ReleaseMoreWindows();
    ReleaseWindow();
    window_ = nullptr;
    open_ = false;
    shown_ = false;
    if (holdsVideo_)
        ReleaseVideo();
    holdsVideo_ = false;
}

void WindowPresenter::ReportTiming()
{
    if (timing_ == nullptr || window_ == nullptr)
        return;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    timing_->Report(width_, height_, windowWidth, windowHeight);
}

void WindowPresenter::AddMoreWindows()
{
    for (SDL_Window* window : MakeMoreWindows()) {
        std::string failure;
        MoreWindow more;
        more.window = window;
        std::unique_ptr<Target> target = MakeScreenTarget(window, software_, &failure);
        if (target == nullptr) {
            // The other outputs still show the picture: this one is told of, and left.
            std::fprintf(stderr, "%s: one output stays uncovered: %s\n",
                program_invocation_short_name, failure.c_str());
            SDL_DestroyWindow(window);
            continue;
        }
        more.compose = std::make_unique<Compose>(std::move(target));
        more_.push_back(std::move(more));
    }
}

void WindowPresenter::ReleaseMoreWindows()
{
    for (MoreWindow& more : more_) {
        more.compose.reset();
        SDL_DestroyWindow(more.window);
    }
    more_.clear();
}

void WindowPresenter::RemakeMoreWindows()
{
    if (!open_ || stopped_)
        return;
    ReleaseMoreWindows();
    AddMoreWindows();
    {
        std::lock_guard<std::mutex> lock(paletteLock_);
        for (MoreWindow& more : more_)
            more.compose->SetPalette(palette_);
    }
    if (shown_) {
        for (MoreWindow& more : more_) {
            SDL_ShowWindow(more.window);
            SDL_RaiseWindow(more.window);
        }
    }
    redraw_ = true;
    nextPresent_ = UIClock::now();
}

bool WindowPresenter::IsScreenWindow(Uint32 windowID) const
{
    if (windowID == SDL_GetWindowID(window_))
        return true;
    return std::any_of(more_.begin(), more_.end(),
        [windowID](const MoreWindow& more) { return windowID == SDL_GetWindowID(more.window); });
}

void WindowPresenter::AreasChanged()
{
    if (compose_ == nullptr)
        return;
    compose_->SetAreas(PictureAreas());
    redraw_ = true;
    nextPresent_ = UIClock::now();
}

void WindowPresenter::StopDrawing()
{
    if (stopped_)
        return;
    stopped_ = true;
    NotifyScreenLost();
}

void WindowPresenter::HandleEvent(const SDL_Event& event)
{
    if (!shown_ || stopped_)
        return;
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        compose_->Reset();
        redraw_ = true;
    }
    // What any of the screen's windows showed may be gone: the picture is drawn whole.
    if (event.type == SDL_WINDOWEVENT && IsScreenWindow(event.window.windowID)) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            break;
        }
    }
    FollowVisibility(event);
    WindowEvent(event);
}

void WindowPresenter::FollowVisibility(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window_)) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
            SetHidden(kUnmapped, true);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            SetHidden(kUnmapped, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SetHidden(kMinimized, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetHidden(kMinimized, false);
            break;
        }
        return;
    }
    if (!visibilityWatched_)
        return;
    switch (XVisibilityChange(event, window_)) {
    case XVisibility::Covered:
        SetHidden(kCovered, true);
        break;
    case XVisibility::Seen:
        SetHidden(kCovered, false);
        break;
    case XVisibility::Unchanged:
        break;
    }
}

void WindowPresenter::SetHidden(Hidden reason, bool hidden)
{
    unsigned was = hidden_;
    hidden_ = hidden ? hidden_ | reason : hidden_ & ~reason;
    if ((was != 0) == (hidden_ != 0))
        return;
    HoldSpawnedThreads(hidden_ != 0);
    if (hidden_ == 0) {
        // What was shown before may be gone; the picture is shown whole at this turn.
        redraw_ = true;
        nextPresent_ = UIClock::now();
    }
}

bool WindowPresenter::AllWaiting() const
{
    return compose_->TargetOf().Waiting()
        && std::all_of(more_.begin(), more_.end(),
            [](const MoreWindow& more) { return more.compose->TargetOf().Waiting(); });
}

void WindowPresenter::FollowFrameRequests(UIClock::time_point now)
{
    // The loop comes round at every event of the display, the compositor's asking among
    // them: a window that is asked again is drawn again at once.
    if ((hidden_ & kNotAsked) != 0) {
        if (!AllWaiting())
            SetHidden(kNotAsked, false);
        return;
    }
    if (unshown_ && now - unshownSince_ >= kUnaskedForLong && AllWaiting())
        SetHidden(kNotAsked, true);
}

void WindowPresenter::CheckPower(UIClock::time_point now)
{
    if (!visibilityWatched_ || now < nextPowerCheck_)
        return;
    nextPowerCheck_ = now + kPowerCheckInterval;
    SetHidden(kPoweredOff, XScreenPoweredOff(window_));
}

UIClock::time_point WindowPresenter::Tick(UIClock::time_point now)
{
    if (shown_ && !stopped_ && WindowLost())
        StopDrawing();
    if (!shown_ || stopped_)
        return UIClock::time_point::max();
    CheckPower(now);
    FollowFrameRequests(now);
    if (hidden_ != 0) {
        // Only a screen powered off is looked at again by the clock; the rest X reports.
        return hidden_ == kPoweredOff ? nextPowerCheck_ : UIClock::time_point::max();
    }
    if (now < nextPresent_)
        return std::min(nextPresent_, visibilityWatched_ ? nextPowerCheck_ : nextPresent_);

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
    // New colours make a new frame whatever the pixels do, unless the display shows them by
    // itself; only then is it worth looking whether any pixel changed. The copy may then be
    // older than the last frame shown, which costs at most one frame drawn again.
    bool changed = recoloured && compose_->SetPalette(palette);
    if (recoloured) {
        for (MoreWindow& more : more_)
            changed |= more.compose->SetPalette(palette);
    }
    if (!changed)
        changed = TakeFrame(frameBuffer_, lastLook_.data(), lastLook_.size());
    if (frameRate_ != nullptr) {
        int windowHeight = 0;
        SDL_GetWindowSize(window_, nullptr, &windowHeight);
        changed |= frameRate_->Update(now, windowHeight);
    }
    if (changed || redraw_ || unshown_)
        Present();

    nextPresent_ += period_;
    if (nextPresent_ <= now)
        nextPresent_ = now + period_;
    return visibilityWatched_ ? std::min(nextPresent_, nextPowerCheck_) : nextPresent_;
}

void WindowPresenter::Present()
{
    const Overlay* overlay = frameRate_ != nullptr ? frameRate_->Get() : nullptr;
    PresentTiming::Clock::time_point start;
    if (timing_ != nullptr)
        start = PresentTiming::Clock::now();
    bool painted = compose_->Paint(frameBuffer_, width_, height_, redraw_, overlay);
    for (MoreWindow& more : more_)
        painted |= more.compose->Paint(frameBuffer_, width_, height_, redraw_, nullptr);
    // Shown nowhere (the compositor has not asked for a frame yet): tried again next turn.
    if (!painted && !unshown_)
        unshownSince_ = UIClock::now();
    unshown_ = !painted;
    if (unshown_)
        return;
    if (timing_ != nullptr)
        timing_->FrameShown(start, PresentTiming::Clock::now());
    redraw_ = false;
    if (frameRate_ != nullptr)
        frameRate_->FrameShown(UIClock::now());
}

} // namespace platform
