#include "XFullScreen.h"

#include "XWindowOf.h"

#include <X11/Xlib.h>

namespace platform {

namespace {

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

} // namespace

void ChangeFullScreen(SDL_Window* window, bool enable, const SDL_Rect& bounds,
    const SDL_Rect& windowed)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return;
    // A shown window asks the window manager, which may answer whenever it likes.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = Intern(x.display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.window = x.window;
    event.xclient.data.l[0] = enable ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(Intern(x.display, "_NET_WM_STATE_FULLSCREEN"));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
        SubstructureNotifyMask | SubstructureRedirectMask, &event);
    // Without one, nobody answers: the window takes its place itself. With one, the window
    // manager decides, and a request of ours it does not like it overrides.
    const SDL_Rect& place = enable ? bounds : windowed;
    XMoveResizeWindow(x.display, x.window, place.x, place.y, static_cast<unsigned>(place.w),
        static_cast<unsigned>(place.h));
    XFlush(x.display);
}

} // namespace platform
