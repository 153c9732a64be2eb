#include "video/XInputGrab.h"

#include "XWindowOf.h"

#include <X11/Xlib.h>

namespace platform {

namespace {

const char* GrabFailure(int status)
{
    switch (status) {
    case AlreadyGrabbed:
        return "another client holds it";
    case GrabNotViewable:
        return "the window is not on the screen";
    case GrabFrozen:
        return "another client froze it";
    case GrabInvalidTime:
        return "the server refused the time";
    default:
        return "the server refused";
    }
}

} // namespace

std::string XInputGrab::TryGrab(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return "not an X window";
    std::string missing;
    if (!keyboard_) {
        int status = XGrabKeyboard(x.display, x.window, True, GrabModeAsync, GrabModeAsync,
            CurrentTime);
        keyboard_ = status == GrabSuccess;
        // The keys come to the window either way; SDL reports them only for a window that
        // has the focus, which no window manager gives an override-redirect one.
        if (keyboard_)
            XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
        else
            missing = std::string("the keyboard (") + GrabFailure(status) + ")";
    }
    if (!pointer_) {
        // Owner events: the window's own selection (SDL's) still decides what it is told.
        unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        int status = XGrabPointer(x.display, x.window, True, mask, GrabModeAsync,
            GrabModeAsync, None, None, CurrentTime);
        pointer_ = status == GrabSuccess;
        if (!pointer_)
            missing += std::string(missing.empty() ? "" : " and ") + "the pointer ("
                + GrabFailure(status) + ")";
    }
    return missing;
}

void XInputGrab::Release(SDL_Window* window)
{
    XWindowOf x = FindXWindow(window);
    if (x.display != nullptr) {
        if (keyboard_)
            XUngrabKeyboard(x.display, CurrentTime);
        if (pointer_)
            XUngrabPointer(x.display, CurrentTime);
        XFlush(x.display);
    }
    keyboard_ = false;
    pointer_ = false;
}

} // namespace platform
