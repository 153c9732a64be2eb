/*
 * Asks the X server through RandR for the monitors' places and for word of their changes.
 * WatchXMonitors selects the events once, IsXMonitorChange then recognises them among SDL's
 * events, and XMonitorBounds reads the new layout. They share no state: each call finds the
 * window's X connection anew.
 */
#include "XMonitors.h"

#include "XWindowOf.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

namespace {

// A display can have several screens, each with its own root, so the window's own root is asked
// for; the default one stands in if the window cannot be read.
Window RootOf(const XWindowOf& x)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0)
        return DefaultRootWindow(x.display);
    return attributes.root;
}

} // namespace

bool WatchXMonitors(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Monitors are RandR 1.5's.
    if (x.display == nullptr || !XRRQueryExtension(x.display, &event, &error)
        || !XRRQueryVersion(x.display, &major, &minor) || major < 1 || (major == 1 && minor < 5))
        return false;
    // Reached from version 1.5 up: 1.4 is turned away above, 2.0 passes.
    XRRSelectInput(x.display, RootOf(x),
        RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    return true;
}

bool IsXMonitorChange(const SDL_Event& event, SDL_Window* window)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr
        || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    XWindowOf x = FindXWindow(window);
    int base = 0;
    int error = 0;
    if (x.display == nullptr || !XRRQueryExtension(x.display, &base, &error))
        return false;
    // Extension events are numbered from a base the server assigns. With a base of 89, a screen
    // change is type 89 and RRNotify, which carries both CRTC and output changes, is 90.
    int type = event.syswm.msg->msg.x11.event.type;
    return type == base + RRScreenChangeNotify || type == base + RRNotify;
}

std::vector<SDL_Rect> XMonitorBounds(SDL_Window* window)
{
    std::vector<SDL_Rect> bounds;
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return bounds;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(x.display, RootOf(x), True, &count);
    if (monitors == nullptr)
        return bounds;
    for (int i = 0; i < count; i++)
        bounds.push_back(SDL_Rect { monitors[i].x, monitors[i].y, monitors[i].width,
            monitors[i].height });
    XRRFreeMonitors(monitors);
    return bounds;
}

} // namespace platform
