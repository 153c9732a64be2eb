#include "OwnWindowScreen.h"

#include "ApplicationTitle.h"
#include "MonitorLayout.h"
#include "XImagePainter.h"
#include "WaylandConnectionLoss.h"
#include "WindowWithoutGL.h"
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

SDL_Window* OwnWindowScreen::MakeWindow(const char*, bool*, std::string* error)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, style_.width,
        style_.height };
    if (style_.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool onX = driver != nullptr && std::strcmp(driver, "x11") == 0;
    bool spanning = false;
    areas_.clear();
    if (style_.fullScreen) {
        // Full screen on X is the window manager's doing; with none (a bare X server, Xvfb)
        // the window would keep its first size while SDL believed it covered the screen. So
        // it is made to cover the screen from the start, and without a frame.
        flags |= SDL_WINDOW_BORDERLESS;
        MonitorLayout layout = LayOutMonitors(DisplayBounds());
        SDL_Rect first {};
        bool one = SDL_GetDisplayBounds(0, &first) == 0 && SDL_RectEquals(&first, &layout.bounds);
        if (!layout.areas.empty() && !one) {
            // SDL's full screen is one monitor's; one window over all of them, each showing
            // a picture of its own (mirrored ones sharing the largest's), covers the others
            // too.
            place = layout.bounds;
            areas_ = layout.areas;
            spanning = true;
        } else {
            // On X not full screen in SDL's sense either, whose showing waits for a window
            // manager's answer (XFullScreen.h): a window manager is told before the window
            // is first shown.
            if (!onX)
                flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (SDL_GetDisplayBounds(0, &place) != 0)
                place = SDL_Rect { 0, 0, style_.width, style_.height };
        }
    }
    // The module names its screen for itself; the desktop lists the application.
    SDL_Window* window = CreateWindowForSoftwarePath(kApplicationTitle, place.x, place.y,
        place.w, place.h, flags);
    if (window == nullptr)
        *error = std::string("cannot create the screen's window: ") + SDL_GetError();
    else if (style_.fullScreen && onX && !spanning)
        StartFullScreen(window, place);
    return window;
}

std::vector<SDL_Rect> OwnWindowScreen::PictureAreas() const
{
    return areas_;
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

bool OwnWindowScreen::WindowLost()
{
    EndIfWaylandConnectionLost(Window());
    return false;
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
