// The real window behind a BWindow: an SDL window on the UI thread that shows the window's
// backing store whenever it changed, hands the user's clicks, moves and keys to the BWindow,
// and tells it when the user resizes or closes it. Without a display it stays closed and the
// BWindow works as data alone.
#pragma once

#include "app/UILoop.h"
#include "video/Target.h"

#include <SDL.h>

#include <Rect.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BView;
class BWindow;

namespace platform {

class Canvas;

// The X window that shows the BWindow, or 0.
unsigned long XWindowOf(BWindow* window);

class NativeWindow : public UIClient {
public:
    NativeWindow(BWindow* owner, Canvas* canvas);
    ~NativeWindow() override;

    // Each of these hands its work to the UI thread and waits for it.
    void Open(const std::string& title, int x, int y, int width, int height, bool resizable);
    void Close();
    void SetTitle(const std::string& title);
    // Kept for a window opened later, as it opens.
    void SetFullScreen(bool enable);
    // Pixels; a maximum of 0 or less sets no maximum. Kept for a window opened later.
    void SetSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight);
    // A dialog opens centred on the screen, in front of the other windows, wherever its
    // frame lies. Before Open.
    void SetDialog(bool dialog) { dialog_ = dialog; }
    // Made a dialog for the window manager (floated by tiling ones), for windows opened after.
    void SetFloating(bool floating) { floating_ = floating; }
    bool IsOpen() const { return open_; }
    // Why the last Open showed no window, or empty.
    std::string OpenError() const;

    // A child X window over the view's area (see platform::EmbedXWindow); 0 with the reason
    // where the window is not open on X11. With the owner locked.
    unsigned long EmbedXWindow(BView* view, std::string* error);
    // Moves the child windows to where their views are now. On the UI thread, with the
    // owner locked.
    void PlaceEmbeddedWindows();
    // The view leaves the window: its child window goes with it. With the owner locked.
    void ForgetEmbedded(BView* view);

    // The X window shown, or 0 (not open, or not on X11).
    unsigned long XWindowId();

    void HandleEvent(const SDL_Event& event) override;
    UIClock::time_point Tick(UIClock::time_point now) override;

private:
    void Present();
    bool PresentPixels(const uint32_t* pixels, int width, int height, const SDL_Rect& changed);
    void ApplySizeLimits();

    BWindow* owner_;
    Canvas* canvas_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Target> target_;
    // What changed in the backing store and is not shown yet, and what each of the last
    // presents showed anew (the newest first), for buffers that are presents behind.
    SDL_Rect unshown_ {};
    static constexpr size_t kChangesKept = 4;
    std::deque<SDL_Rect> shownChanges_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    uint64_t presented_ = 0;
    std::atomic<bool> open_ { false };
    bool dialog_ = false;
    bool floating_ = false;
    // Full screen as asked for by any thread before the window opens, and the UI thread's own:
    // whether the window was made to cover the screen, and its place before.
    std::atomic<bool> fullScreenWanted_ { false };
    bool fullScreen_ = false;
    SDL_Rect windowed_ { 0, 0, 0, 0 };
    // Guards the two below.
    mutable std::mutex errorLock_;
    std::string openError_;
    int limits_[4] = { 0, 0, 0, 0 }; // min width, max width, min height, max height

    struct Embedded {
        BView* view;
        unsigned long xWindow;
        BRect placed; // in window coordinates
    };
    // Used with the owner locked; the X calls are made on the UI thread.
    std::vector<Embedded> embedded_;

};

} // namespace platform
