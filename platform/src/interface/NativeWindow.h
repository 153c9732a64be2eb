// The real window behind a BWindow: an SDL window on the UI thread that shows the window's
// backing store whenever it changed, hands the user's clicks, moves and keys to the BWindow,
// and tells it when the user resizes or closes it. Without a display it stays closed and the
// BWindow works as data alone.
#pragma once

#include "../display/UIThread.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string>

class BWindow;

namespace platform {

class Canvas;

class NativeWindow : public UIClient {
public:
    NativeWindow(BWindow* owner, Canvas* canvas);
    ~NativeWindow() override;

    // Each of these hands its work to the UI thread and waits for it.
    void Open(const std::string& title, int x, int y, int width, int height, bool resizable);
    void Close();
    void SetTitle(const std::string& title);
    void SetFullScreen(bool enable);
    // Pixels; a maximum of 0 or less sets no maximum. Kept for a window opened later.
    void SetSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight);
    // A dialog opens centred on the screen, in front of the other windows, wherever its
    // frame lies. Before Open.
    void SetDialog(bool dialog) { dialog_ = dialog; }
    bool IsOpen() const { return open_; }
    // Why the last Open showed no window, or empty.
    std::string OpenError() const;

    void HandleEvent(const SDL_Event& event) override;
    UIClock::time_point Tick(UIClock::time_point now) override;

private:
    void Present();
    void ApplySizeLimits();

    BWindow* owner_;
    Canvas* canvas_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    uint64_t presented_ = 0;
    std::atomic<bool> open_ { false };
    bool dialog_ = false;
    // The UI thread's own: whether the window was made to cover the screen, and its place
    // before.
    bool fullScreen_ = false;
    SDL_Rect windowed_ { 0, 0, 0, 0 };
    // Guards the two below.
    mutable std::mutex errorLock_;
    std::string openError_;
    int limits_[4] = { 0, 0, 0, 0 }; // min width, max width, min height, max height

};

} // namespace platform
