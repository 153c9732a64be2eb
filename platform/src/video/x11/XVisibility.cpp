/*
 * Tells whether an X window can be seen, from two separate sources. Covering is reported by
 * events: WatchXVisibility has to select them first, and XVisibilityChange then reads them out of
 * SDL's window-manager events. The screen's power state is asked of the server at each call of
 * XScreenPoweredOff.
 */
#include "video/XVisibility.h"

#include "XWindowOf.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace platform {

bool WatchXVisibility(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0)
        return false;
    // XSelectInput replaces this connection's whole mask for the window, so the present mask is
    // kept in; without it SDL would stop getting its own events.
    XSelectInput(x.display, x.window, attributes.your_event_mask | VisibilityChangeMask);
    return true;
}

XVisibility XVisibilityChange(const SDL_Event& event, SDL_Window* window)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr
        || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return XVisibility::Unchanged;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify || x.xvisibility.window != FindXWindow(window).window)
        return XVisibility::Unchanged;
    // A partly covered window still counts as seen.
    return x.xvisibility.state == VisibilityFullyObscured ? XVisibility::Covered
                                                          : XVisibility::Seen;
}

bool XScreenPoweredOff(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    int event = 0;
    int error = 0;
    if (x.display == nullptr || !DPMSQueryExtension(x.display, &event, &error))
        return false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(x.display, &level, &enabled))
        return false;
    // The level counts only while DPMS is enabled. Standby and suspend are taken as powered off,
    // just like off itself.
    return enabled && level != DPMSModeOn;
}

} // namespace platform
