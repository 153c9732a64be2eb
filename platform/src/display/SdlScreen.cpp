#include "SdlScreen.h"

#include "FrameConversion.h"
#include "PresentationError.h"

#include <cstring>

namespace platform {

namespace {

// A display that reports no refresh rate is a virtual or remote one (Xvfb, a VNC server, a
// forwarded connection), where every frame shown is copied or sent on once more: 30 frames a
// second are plenty there, and cost half of what the usual 60 would.
const int kFallbackRefreshRate = 30;

} // namespace

SdlScreen::SdlScreen(bool showFrameRate)
    : showFrameRate_(showFrameRate)
{
}

SdlScreen::~SdlScreen() = default;

status_t SdlScreen::Open(const char* title, const uint8* frameBuffer, int width, int height)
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

bool SdlScreen::OpenOnUIThread(const char* title, std::string* error)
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
    painter_ = MakeScreenPainter(window_, software, width_, height_, error);
    if (painter_ == nullptr) {
        CloseOnUIThread();
        return false;
    }
    painter_->SetAreas(PictureAreas());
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
        painter_->SetPalette(palette_, pixelTable_);
    }
    AddUIClient(this);
    open_ = true;
    return true;
}

void SdlScreen::Show()
{
    RunOnUIThread([this] {
        if (!open_ || shown_ || stopped_)
            return;
        ShowWindow();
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
    if (DisplayLeftToProcessEnd())
        RunOnUIThread([this] { AbandonOnUIThread(); });
    else
        RunOnUIThread([this] { CloseOnUIThread(); });
    opened_ = false;
}

void SdlScreen::AbandonOnUIThread()
{
    if (open_)
        RemoveUIClient(this);
    ReportTiming();
    // Never freed: the process ends before anything could use them again, and its end gives
    // back the painter's memory, the window and the display connection (with video held).
    if (painter_ != nullptr)
        painter_->LeaveToProcessEnd();
    (void) painter_.release();
    (void) frameRate_.release();
    window_ = nullptr;
    open_ = false;
    shown_ = false;
    stopped_ = true;
    holdsVideo_ = false;
}

void SdlScreen::CloseOnUIThread()
{
    if (open_)
        RemoveUIClient(this);
    ReportTiming();
    timing_.reset();
    frameRate_.reset();
    painter_.reset();
    ReleaseWindow();
    window_ = nullptr;
    open_ = false;
    shown_ = false;
    if (holdsVideo_)
        ReleaseVideo();
    holdsVideo_ = false;
}

void SdlScreen::ReportTiming()
{
    if (timing_ == nullptr || window_ == nullptr)
        return;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    timing_->Report(width_, height_, windowWidth, windowHeight);
}

void SdlScreen::StopDrawing()
{
    if (stopped_)
        return;
    stopped_ = true;
    NotifyScreenLost();
}

void SdlScreen::HandleEvent(const SDL_Event& event)
{
    if (!shown_ || stopped_)
        return;
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        painter_->Reset();
        redraw_ = true;
    }
    WindowEvent(event);
}

UIClock::time_point SdlScreen::Tick(UIClock::time_point now)
{
    if (shown_ && !stopped_ && WindowLost())
        StopDrawing();
    if (!shown_ || stopped_)
        return UIClock::time_point::max();
    if (now < nextPresent_)
        return nextPresent_;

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
    bool changed = recoloured && painter_->SetPalette(palette, pixelTable_);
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
    return nextPresent_;
}

void SdlScreen::Present()
{
    const Overlay* overlay = frameRate_ != nullptr ? frameRate_->Get() : nullptr;
    PresentTiming::Clock::time_point start;
    if (timing_ != nullptr)
        start = PresentTiming::Clock::now();
    unshown_ = !painter_->Paint(frameBuffer_, width_, height_, pixelTable_, redraw_, overlay);
    if (unshown_)
        return;
    if (timing_ != nullptr)
        timing_->FrameShown(start, PresentTiming::Clock::now());
    redraw_ = false;
    if (frameRate_ != nullptr)
        frameRate_->FrameShown(UIClock::now());
}

} // namespace platform
