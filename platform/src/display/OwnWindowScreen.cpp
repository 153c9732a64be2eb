#include "OwnWindowScreen.h"

#include "XFullScreen.h"

#include <cstring>

namespace platform {

namespace {

// A mouse that moves more than this many pixels from where it was first seen is the user.
const int kPointerSlack = 10;

} // namespace

OwnWindowScreen::OwnWindowScreen(const WindowStyle& style)
    : SdlScreen(false)
    , style_(style)
{
}

OwnWindowScreen::~OwnWindowScreen()
{
    Close();
}

SDL_Window* OwnWindowScreen::MakeWindow(const char* title, bool*, std::string* error)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, style_.width,
        style_.height };
    if (style_.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool onX = driver != nullptr && std::strcmp(driver, "x11") == 0;
    if (style_.fullScreen) {
        // Full screen on X is the window manager's doing; with none (a bare X server, Xvfb)
        // the window would keep its first size while SDL believed it covered the screen. So
        // it is made to cover the screen from the start, and without a frame. On X it is not
        // full screen in SDL's sense either, whose showing waits for a window manager's
        // answer (XFullScreen.h): a window manager is told before the window is first shown.
        flags |= SDL_WINDOW_BORDERLESS | (onX ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (SDL_GetDisplayBounds(0, &place) != 0)
            place = SDL_Rect { 0, 0, style_.width, style_.height };
    }
    SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (window == nullptr)
        *error = std::string("cannot create the screen's window: ") + SDL_GetError();
    else if (style_.fullScreen && onX)
        StartFullScreen(window, place);
    return window;
}

void OwnWindowScreen::ShowWindow()
{
    SDL_ShowWindow(Window());
    if (style_.fullScreen)
        SDL_RaiseWindow(Window());
    if (style_.hidePointer && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) {
        SDL_ShowCursor(SDL_DISABLE);
        pointerHidden_ = true;
    }
}

void OwnWindowScreen::ReleaseWindow()
{
    if (Window() != nullptr)
        SDL_DestroyWindow(Window());
    if (pointerHidden_)
        SDL_ShowCursor(SDL_ENABLE);
    pointerHidden_ = false;
}

bool OwnWindowScreen::IsOurs(Uint32 windowID) const
{
    // Input that SDL cannot place in a window (no window has the focus) counts as well.
    return windowID == 0 || windowID == SDL_GetWindowID(Window());
}

void OwnWindowScreen::FollowPointer(int x, int y)
{
    if (!pointerAnchored_) {
        pointerAnchored_ = true;
        anchorX_ = x;
        anchorY_ = y;
        return;
    }
    int dx = x - anchorX_;
    int dy = y - anchorY_;
    if (dx * dx + dy * dy > kPointerSlack * kPointerSlack) {
        anchorX_ = x;
        anchorY_ = y;
        NotifyUserInput();
    }
}

void OwnWindowScreen::WindowEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(Window()))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            NotifyUserInput();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            Redraw();
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (IsOurs(event.key.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (IsOurs(event.button.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEWHEEL:
        if (IsOurs(event.wheel.windowID))
            NotifyUserInput();
        break;
    case SDL_MOUSEMOTION:
        if (IsOurs(event.motion.windowID))
            FollowPointer(event.motion.x, event.motion.y);
        break;
    }
}

} // namespace platform
