// A screen shown in an SDL window: what the presenters with a window share, whether the
// window is our own (OwnWindowPresenter) or someone else's (ForeignWindowPresenter). It hands the
// palette over from the thread that sets it and, at the display's refresh, paints the frame
// buffer when it or the palette changed, reading it as a display reads video memory. All of
// its SDL work happens on the UI thread.
#pragma once

#include <platform/Presentation.h>

#include "Compose.h"
#include "FrameRateOverlay.h"
#include "PresentTiming.h"
#include "app/UILoop.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class WindowPresenter : public ScreenPresenter, private UIClient {
public:
    status_t Open(const char* title, const uint8* frameBuffer, int width, int height) final;
    void Show() final;
    void PaletteChanged(const rgb_color palette[256]) final;
    void Close() final;

protected:
    explicit WindowPresenter(bool showFrameRate);
    // A subclass calls Close in its own destructor, while its part of the screen is there.
    ~WindowPresenter() override;

    // The window's side, on the UI thread. MakeWindow makes or takes the window, hidden, and
    // may ask for the software path even where a GPU would draw; ShowWindow shows it;
    // ReleaseWindow gives it up, after its composition has gone, also after a failed MakeWindow.
    virtual SDL_Window* MakeWindow(const char* title, bool* software, std::string* error) = 0;
    virtual void ShowWindow() = 0;
    virtual void ReleaseWindow() = 0;
    // Each event while shown, after the screen's own handling.
    virtual void WindowEvent(const SDL_Event& event) = 0;
    // Asked on each turn while shown: whether the window has gone.
    virtual bool WindowLost() { return false; }
    // The parts of the window that each show the picture, asked once the window is made
    // (Compose::SetAreas). None: the whole window.
    virtual std::vector<SDL_Rect> PictureAreas() const { return {}; }
    // Further windows, made hidden, that each show the whole picture too: one for each
    // further output, where one window cannot span them (Wayland). Asked once the first
    // window has its target; shown and released with it.
    virtual std::vector<SDL_Window*> MakeMoreWindows() { return {}; }
    // Whether the window of that id is one of the screen's.
    bool IsScreenWindow(Uint32 windowID) const;
    // The outputs changed: the further windows are made again, and shown if the screen is.
    void RemakeMoreWindows();

    SDL_Window* Window() const { return window_; }
    // PictureAreas has changed (monitors came or went): the composition takes the new ones and
    // the whole window is drawn again at once.
    void AreasChanged();
    // The window is gone: drawing stops for good and the host is told.
    void StopDrawing();

    // Why the window cannot be seen, one bit each. While any holds, nothing is presented and
    // the threads that draw and cycle the colours sleep (platform/ThreadHold.h); once none
    // does, the picture is shown again at once.
    enum Hidden : unsigned {
        kUnmapped = 1,
        kMinimized = 2,
        kCovered = 4,   // by other windows, whole
        kPoweredOff = 8, // the screen, by DPMS
        kNotAsked = 16   // a compositor asks for no frames (a hidden workspace or output)
    };
    void SetHidden(Hidden reason, bool hidden);

private:
    bool OpenOnUIThread(const char* title, std::string* error);
    void AddMoreWindows();
    void ReleaseMoreWindows();
    void CloseOnUIThread();
    void AbandonOnUIThread();
    void ReportTiming();

    void HandleEvent(const SDL_Event& event) final;
    void FollowVisibility(const SDL_Event& event);
    void CheckPower(UIClock::time_point now);
    bool AllWaiting() const;
    void FollowFrameRequests(UIClock::time_point now);
    UIClock::time_point Tick(UIClock::time_point now) final;
    void Present();

    const bool showFrameRate_;
    bool opened_ = false; // the caller's own: Open succeeded and Close has not run
    const uint8* frameBuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;

    // Handed over by the thread that sets the colours.
    std::mutex paletteLock_;
    rgb_color palette_[256] = {};
    uint64 paletteGeneration_ = 0;

    // The UI thread's own.
    bool holdsVideo_ = false;
    // Opening failed for want of any display, not for a display that refused the window.
    bool foundNoDisplay_ = false;
    bool software_ = false;
    bool open_ = false;
    bool shown_ = false;
    bool redraw_ = true;
    bool unshown_ = false; // a change that could not be drawn yet: tried again
    // Since when the display has wanted no frame while one waited to be shown.
    UIClock::time_point unshownSince_ {};
    bool stopped_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Compose> compose_;
    struct MoreWindow {
        SDL_Window* window = nullptr;
        std::unique_ptr<Compose> compose;
    };
    std::vector<MoreWindow> more_;
    std::unique_ptr<FrameRateOverlay> frameRate_;
    std::unique_ptr<PresentTiming> timing_; // only when the environment asks for it
    std::vector<uint8> lastLook_; // the frame buffer as last looked at
    uint64 shownGeneration_ = 0;
    UIClock::duration period_ {};
    UIClock::time_point nextPresent_ {};
    unsigned hidden_ = 0;          // Hidden bits
    bool visibilityWatched_ = false; // on X, with SDL's window-manager events on for it
    int keptSysWmState_ = SDL_DISABLE;
    UIClock::time_point nextPowerCheck_ {};
};

} // namespace platform
