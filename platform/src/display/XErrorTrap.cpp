#include "XErrorTrap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct WatchedWindow {
    unsigned long window;
    bool failed;
};

// Errors come on whichever thread reads the connection's replies; the handler only takes
// this lock and makes no requests.
std::mutex gLock;
std::vector<WatchedWindow> gWatched;
XErrorHandler gPrevious = nullptr;
std::once_flag gInstalled;

int HandleError(Display* display, XErrorEvent* error)
{
    XErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(gLock);
        for (WatchedWindow& watched : gWatched) {
            if (watched.window == error->resourceid) {
                watched.failed = true;
                return 0;
            }
        }
        previous = gPrevious;
    }
    if (previous != nullptr)
        return previous(display, error);
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
        error->request_code, error->minor_code, error->resourceid);
    return 0;
}

} // namespace

void WatchXWindow(unsigned long window)
{
    {
        std::lock_guard<std::mutex> lock(gLock);
        gWatched.push_back(WatchedWindow { window, false });
    }
    // Left in place for good: SDL swaps handlers in and back out around some requests of its
    // own, and taking ours out later could undo someone else's. Set outside our lock, which
    // the handler takes while Xlib may hold its own.
    std::call_once(gInstalled, [] {
        XErrorHandler previous = XSetErrorHandler(HandleError);
        std::lock_guard<std::mutex> lock(gLock);
        gPrevious = previous;
    });
}

void ForgetXWindow(unsigned long window)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto watched = std::find_if(gWatched.begin(), gWatched.end(),
        [window](const WatchedWindow& watched) { return watched.window == window; });
    if (watched != gWatched.end())
        gWatched.erase(watched);
}

bool XWindowFailed(unsigned long window)
{
    std::lock_guard<std::mutex> lock(gLock);
    return std::any_of(gWatched.begin(), gWatched.end(), [window](const WatchedWindow& watched) {
        return watched.window == window && watched.failed;
    });
}

} // namespace platform
