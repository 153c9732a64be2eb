// One window of a kind per user and X display, held as the owner of an X selection.
//
// The claim lives on an X connection of its own, whose owner window carries a property that
// names the window shown: the X server gives the selection up by itself when the process
// ends in any way, SIGKILL included, so a claim is never left behind. Later processes read
// the property and raise that window.
#include "NativeWindow.h"

#include "video/XConnectionLoss.h"
#include "video/XErrorTrap.h"

#include <Window.h>
#include <platform/Windows.h>

#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// The claim held by this process, if any. Used from the host's main thread.
std::mutex gLock;
Display* gDisplay = nullptr;
Window gOwner = 0;
Atom gShownAtom = 0;

// The window that the owner of `selection` has shown, or 0 when it has none yet (or went
// away meanwhile).
Window ShownWindow(Display* display, Atom selection, Atom shown)
{
    Window owner = XGetSelectionOwner(display, selection);
    if (owner == 0)
        return 0;
    WatchXWindow(owner);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, owner, shown, 0, 1, False, XA_WINDOW, &type, &format, &count,
            &left, &data) == Success
        && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    XSync(display, False);
    bool failed = XWindowFailed(owner);
    ForgetXWindow(owner);
    return failed ? 0 : named;
}

// In front of the others: through the window manager where there is one (EWMH), and by
// itself where there is none.
void Raise(Display* display, Window window)
{
    WatchXWindow(window);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: a request the user made
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XMapRaised(display, window);
    XSync(display, False);
    ForgetXWindow(window);
}

} // namespace

WindowClaim ClaimWindowKind(const std::string& kind)
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gDisplay != nullptr)
        return WindowClaim::kOurs;
    CatchXConnectionLoss();
    // Not SDL's connection nor the video backend's: the claim is made on the host's thread
    // before any video starts, outlives the windows, and closing its connection is what
    // gives it up.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return WindowClaim::kNoClaim;
    std::string name = "_WHIRLPANE_" + kind + "_" + std::to_string(getuid());
    Atom selection = XInternAtom(display, name.c_str(), False);
    Atom shown = XInternAtom(display, "_WHIRLPANE_SHOWN_WINDOW", False);
    Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);

    // The other process may have claimed the kind but not shown its window yet, or be on its
    // way out: look again for a while, and take the claim once it is free.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // Asked and taken with the server grabbed, so that two processes started together
        // cannot both find the selection free.
        XGrabServer(display);
        bool free = XGetSelectionOwner(display, selection) == 0;
        if (free)
            XSetSelectionOwner(display, selection, owner, CurrentTime);
        XUngrabServer(display);
        XSync(display, False);
        if (free && XGetSelectionOwner(display, selection) == owner) {
            gDisplay = display;
            gOwner = owner;
            gShownAtom = shown;
            return WindowClaim::kOurs;
        }
        if (Window other = ShownWindow(display, selection, shown)) {
            Raise(display, other);
            XCloseDisplay(display);
            return WindowClaim::kRaisedOther;
        }
        if (std::chrono::steady_clock::now() > end) {
            // Claimed, never shown: that process is stuck before its window.
            XCloseDisplay(display);
            return WindowClaim::kHeldElsewhere;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void PublishClaimedWindow(BWindow* window)
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gDisplay == nullptr || window == nullptr)
        return;
    unsigned long id = XWindowOf(window);
    if (id == 0)
        return;
    XChangeProperty(gDisplay, gOwner, gShownAtom, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&id), 1);
    XFlush(gDisplay);
}

void ReleaseWindowClaim()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gDisplay == nullptr)
        return;
    // Closing the connection destroys the owner window and so gives the selection up.
    XCloseDisplay(gDisplay);
    gDisplay = nullptr;
    gOwner = 0;
}

} // namespace platform
