#include "OwnWindowPresenter.h"

#include "ApplicationTitle.h"
#include "MonitorLayout.h"
#include "video/Backend.h"
#include "video/WindowWithoutGL.h"
#include "video/XInputGrab.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// A mouse that moves more than this many pixels from where it was first seen is the user.
const int kPointerSlack = 10;

// How long another client may hold the keyboard or the pointer (a menu still open) before
// the user is told that the saver could not take it.
constexpr auto kGrabPatience = std::chrono::seconds(1);

} // namespace

OwnWindowPresenter::OwnWindowPresenter(const WindowStyle& style)
    : WindowPresenter(false)
    , style_(style)
{
}

OwnWindowPresenter::~OwnWindowPresenter()
{
    Close();
}

SDL_Window* OwnWindowPresenter::MakeWindow(const char*, bool*, std::string* error)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, style_.width,
        style_.height };
    if (style_.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    const Backend& backend = CurrentBackend();
    overX_ = style_.fullScreen && backend.kind == BackendKind::kX11;
    areas_.clear();
    if (overX_) {
        // As X screen savers do: one window over every monitor that no window manager
        // places, frames or stacks below its panels, with the keyboard and the pointer
        // taken (XInputGrab.h). Measured under openbox, i3 and xfwm4 with its panel, each of
        // which handles full screen over several monitors its own way, or not at all.
        flags |= SDL_WINDOW_BORDERLESS;
        MonitorLayout layout = LayOutMonitors(backend.monitors(nullptr));
        if (layout.areas.empty())
            layout.bounds = SDL_Rect { 0, 0, style_.width, style_.height };
        place = layout.bounds;
        if (layout.areas.size() > 1)
            areas_ = layout.areas;
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    } else if (style_.fullScreen) {
        // Elsewhere (Wayland) a window is full screen on one output, chosen by where it is
        // placed; each further output gets a window of its own (MakeMoreWindows).
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
        place = SDL_Rect { SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
            style_.width, style_.height };
    }
    // The module names its screen for itself; the desktop lists the application.
    SDL_Window* window = CreateWindowForSoftwarePath(kApplicationTitle, place.x, place.y,
        place.w, place.h, flags);
    if (overX_)
        SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
    if (window == nullptr)
        *error = std::string("cannot create the screen's window: ") + SDL_GetError();
    else if (overX_) {
        covered_ = place;
        backend.watchMonitors(window);
    }
    return window;
}

std::vector<SDL_Window*> OwnWindowPresenter::MakeMoreWindows()
{
    std::vector<SDL_Window*> windows;
    if (!style_.fullScreen || overX_)
        return windows;
    for (int display = 1; display < SDL_GetNumVideoDisplays(); display++) {
        SDL_Window* window = CreateWindowForSoftwarePath(kApplicationTitle,
            SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
            style_.width, style_.height,
            SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (window != nullptr)
            windows.push_back(window);
        else
            std::fprintf(stderr, "%s: output %d stays uncovered: %s\n",
                program_invocation_short_name, display + 1, SDL_GetError());
    }
    return windows;
}

std::vector<SDL_Rect> OwnWindowPresenter::PictureAreas() const
{
    return areas_;
}

void OwnWindowPresenter::ShowWindow()
{
    SDL_ShowWindow(Window());
    if (style_.fullScreen)
        SDL_RaiseWindow(Window());
    if (overX_) {
        grabDeadline_ = UIClock::now() + kGrabPatience;
        TakeInput();
    }
    if (style_.hidePointer && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) {
        SDL_ShowCursor(SDL_DISABLE);
        pointerHidden_ = true;
    }
}

void OwnWindowPresenter::ReleaseWindow()
{
    if (Window() != nullptr) {
        grab_.Release(Window());
        SDL_DestroyWindow(Window());
    }
    if (pointerHidden_)
        SDL_ShowCursor(SDL_ENABLE);
    pointerHidden_ = false;
}

bool OwnWindowPresenter::WindowLost()
{
    CurrentBackend().endIfConnectionLost(Window());
    if (overX_ && !grab_.Complete() && !grabReported_)
        TakeInput();
    return false;
}

void OwnWindowPresenter::FollowMonitors()
{
    // A monitor came or went (SDL follows RandR): the window spans the monitors there are
    // now, each with its picture, and nothing is drawn where none is any more.
    MonitorLayout layout = LayOutMonitors(CurrentBackend().monitors(Window()));
    if (layout.areas.empty())
        return;
    std::vector<SDL_Rect> areas = layout.areas.size() > 1 ? layout.areas : std::vector<SDL_Rect> {};
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b); };
    if (same(layout.bounds, covered_) && std::equal(areas.begin(), areas.end(), areas_.begin(),
            areas_.end(), same))
        return; // one change is told in several events
    covered_ = layout.bounds;
    areas_.clear();
    if (layout.areas.size() > 1)
        areas_ = layout.areas;
    SDL_SetWindowPosition(Window(), layout.bounds.x, layout.bounds.y);
    SDL_SetWindowSize(Window(), layout.bounds.w, layout.bounds.h);
    AreasChanged();
}

void OwnWindowPresenter::KeepFullScreen(Uint32 windowID, int width, int height)
{
    if (!style_.fullScreen || overX_ || refits_ >= kMostRefits)
        return;
    SDL_Window* window = SDL_GetWindowFromID(windowID);
    SDL_Rect bounds;
    int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0
        || (width == bounds.w && height == bounds.h))
        return;
    // Seen with SDL 2.32 on sway 1.10: the compositor shows the window full screen while SDL
    // gives it its windowed size again, and a picture that does not move stays small in a
    // corner. Asked once more, SDL takes the output's size. A compositor that keeps the
    // window smaller is left to it after a few tries.
    refits_++;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void OwnWindowPresenter::TakeInput()
{
    std::string missing = grab_.TryGrab(Window());
    if (missing.empty() || UIClock::now() < grabDeadline_)
        return;
    // Input on the screen still ends it, but what is typed or clicked elsewhere goes to
    // whoever holds the grab, unseen by the saver: the user is told.
    std::fprintf(stderr, "%s: cannot take %s: input may reach other windows\n",
        program_invocation_short_name, missing.c_str());
    grabReported_ = true;
}

bool OwnWindowPresenter::IsOurs(Uint32 windowID) const
{
    // Input that SDL cannot place in a window (no window has the focus) counts as well.
    return windowID == 0 || IsScreenWindow(windowID);
}

void OwnWindowPresenter::FollowPointer(int x, int y)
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

void OwnWindowPresenter::WindowEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_DISPLAYEVENT:
        // An output that comes or goes (Wayland's wl_output, as SDL tells it) gets or loses
        // its window; on X the one window spans the monitors there are.
        if (overX_)
            FollowMonitors();
        else if (style_.fullScreen && (event.display.event == SDL_DISPLAYEVENT_CONNECTED
                     || event.display.event == SDL_DISPLAYEVENT_DISCONNECTED))
            RemakeMoreWindows();
        break;
    case SDL_SYSWMEVENT:
        if (overX_ && CurrentBackend().isMonitorChange(event, Window()))
            FollowMonitors();
        break;
    case SDL_WINDOWEVENT:
        if (!IsScreenWindow(event.window.windowID))
            break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            NotifyUserInput();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            KeepFullScreen(event.window.windowID, event.window.data1, event.window.data2);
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
