// The X11 backend's table: SDL's connection beneath each window, full screen without SDL's
// waits, child windows, RandR's monitors, and the connection the UI loop sleeps on; and the
// backend's own connection, for what is asked before SDL has a window.
#include "BackendTables.h"

#include "sdl/SdlTargets.h"
#include "video/XConnectionLoss.h"
#include "video/XSideConnection.h"

#include "XFullScreen.h"
#include "XImageTarget.h"
#include "XMonitors.h"
#include "XVisualChoice.h"
#include "XWindowOf.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

Display* gSide = nullptr;

bool SetFullScreen(SDL_Window* window, bool enable, SDL_Rect* windowed)
{
    // Without SDL's waits (XFullScreen.h): the window's own place is kept for its return.
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
        return false;
    if (enable) {
        SDL_GetWindowPosition(window, &windowed->x, &windowed->y);
        SDL_GetWindowSize(window, &windowed->w, &windowed->h);
    }
    ChangeFullScreen(window, enable, bounds, *windowed);
    return true;
}

unsigned long EmbedChild(SDL_Window* window, const SDL_Rect& area, std::string* error)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return NoChildWindows(window, area, error);
    unsigned long black = BlackPixel(x.display, DefaultScreen(x.display));
    // No events selected: clicks and moves over it go on to the window below, SDL's.
    Window made = XCreateSimpleWindow(x.display, x.window, area.x, area.y,
        static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), 0, black, black);
    XMapWindow(x.display, made);
    XSync(x.display, False);
    return made;
}

void PlaceChild(SDL_Window* window, unsigned long child, const SDL_Rect& area)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return;
    XMoveResizeWindow(x.display, child, area.x, area.y, static_cast<unsigned>(area.w),
        static_cast<unsigned>(area.h));
    XFlush(x.display);
}

void DestroyChild(SDL_Window* window, unsigned long child)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return;
    XDestroyWindow(x.display, child);
    XFlush(x.display);
}

std::vector<SDL_Rect> Monitors(SDL_Window* window)
{
    // SDL's list is as RandR had it when video started, which is what a first window needs.
    std::vector<SDL_Rect> monitors;
    if (window != nullptr)
        monitors = XMonitorBounds(window);
    return monitors.empty() ? SdlDisplayBounds(window) : monitors;
}

DisplayWait WaitOn(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return {};
    return { ConnectionNumber(x.display), x.display };
}

bool EventsQueued(void* connection)
{
    // Flushes, then takes in whatever waits on the connection, without blocking.
    return XEventsQueued(static_cast<Display*>(connection), QueuedAfterFlush) > 0;
}

// X windows are drawn into by our own means: SDL's window surface, and its software renderer
// that draws into it, live in shared memory that SDL makes open to every user of the
// machine, and SDL cannot draw 8-bit PseudoColor or 30-bit TrueColor at all. The palette as
// the display's own colormap comes first: nothing else shows a palette step as cheaply.
std::unique_ptr<Target> ScreenTarget(SDL_Window* window, bool software, std::string* error)
{
    XWindowInfo info;
    if (GetXWindowInfo(window, &info) && IsEightBitColormap(info))
        return MakeXImageTarget(window, XColormap::Cells::kPalette, error);
    std::unique_ptr<Target> target;
    if (!software) {
        target = MakeAcceleratedTarget(window, error);
        if (target != nullptr)
            return target;
    }
    target = MakeXImageTarget(window, XColormap::Cells::kPalette, error);
    if (target != nullptr)
        return target;
    return MakeLastResortTarget(window, error);
}

std::unique_ptr<Target> WindowTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<Target> target = MakeXImageTarget(window, XColormap::Cells::kCube, error);
    if (target != nullptr)
        return target;
    return SdlWindowTarget(window, error);
}

} // namespace

const Backend& X11Backend()
{
    // Xlib's handler ends the process the moment a connection is lost (XConnectionLoss.h).
    static const Backend x11 = [] {
        Backend table = ServedBySdl(BackendKind::kX11, "x11");
        table.setFullScreen = SetFullScreen;
        table.embedChild = EmbedChild;
        table.placeChild = PlaceChild;
        table.destroyChild = DestroyChild;
        table.monitors = Monitors;
        table.watchMonitors = WatchXMonitors;
        table.isMonitorChange = IsXMonitorChange;
        table.waitOn = WaitOn;
        table.eventsQueued = EventsQueued;
        table.makeScreenTarget = ScreenTarget;
        table.makeWindowTarget = WindowTarget;
        return table;
    }();
    return x11;
}

void PrepareX11()
{
    // The handler covers every connection opened after it, SDL's and ours.
    CatchXConnectionLoss();
    if (gSide == nullptr)
        gSide = XOpenDisplay(nullptr);
    ChooseXVisual(gSide);
}

void EndX11()
{
    if (gSide != nullptr)
        XCloseDisplay(gSide);
    gSide = nullptr;
}

Display* XSideConnection()
{
    return gSide;
}

XWindowOf FindXWindow(SDL_Window* window)
{
    NativeHandles handles = CurrentBackend().handles(window);
    return { handles.xDisplay, handles.xWindow };
}

} // namespace platform
