// A screen in a window of our own, full screen or not, which reports the user's input.
#pragma once

#include "WindowPresenter.h"
#include "video/XInputGrab.h"

namespace platform {

struct WindowStyle {
    bool fullScreen;
    bool resizable;
    bool hidePointer;
    int width; // the window's first size, unless full screen
    int height;
};

class OwnWindowPresenter final : public WindowPresenter {
public:
    explicit OwnWindowPresenter(const WindowStyle& style);
    ~OwnWindowPresenter() override;

private:
    SDL_Window* MakeWindow(const char* title, bool* software, std::string* error) override;
    void ShowWindow() override;
    void ReleaseWindow() override;
    void WindowEvent(const SDL_Event& event) override;
    std::vector<SDL_Rect> PictureAreas() const override;
    std::vector<SDL_Window*> MakeMoreWindows() override;
    bool WindowLost() override;

    bool IsOurs(Uint32 windowID) const;
    // A full-screen window (Wayland) that was given another size than its output's asks for
    // full screen again.
    void KeepFullScreen(Uint32 windowID, int width, int height);
    void FollowPointer(int x, int y);
    void TakeInput();
    void FollowMonitors();

    const WindowStyle style_;
    std::vector<SDL_Rect> areas_; // one for each monitor, when full screen spans several
    // The UI thread's own.
    bool overX_ = false; // full screen on X: an override-redirect window with input grabbed
    XInputGrab grab_;
    SDL_Rect covered_ {}; // what the window spans
    UIClock::time_point grabDeadline_ {};
    bool grabReported_ = false;
    static constexpr int kMostRefits = 3;
    int refits_ = 0;
    bool pointerHidden_ = false;
    bool pointerAnchored_ = false;
    int anchorX_ = 0;
    int anchorY_ = 0;
};

} // namespace platform
