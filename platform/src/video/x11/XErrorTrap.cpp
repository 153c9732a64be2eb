#include "video/XErrorTrap.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

// Last: Xlib's macros would clash with the names above. Xlibint.h, for the range of ids a
// connection makes, defines min and max besides.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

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

// Whether `id` was made on `display`: the server gives each connection a range of ids.
bool MadeOn(Display* display, XID id)
{
    return (id & ~display->resource_mask) == display->resource_base;
}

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
    if ((error->error_code == BadWindow || error->error_code == BadDrawable)
        && !MadeOn(display, error->resourceid))
        return 0;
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
    // Put in place again at every watch: SDL sets a handler of its own whenever its video
    // starts, which hands on to the one before, and puts that one back when its video stops,
    // taking ours out. Since screens watch only while they hold the video, the handler found
    // here never hands errors back to ours. Set outside our lock, which the handler takes
    // while Xlib may hold its own.
    XErrorHandler previous = XSetErrorHandler(HandleError);
    if (previous != HandleError) {
        std::lock_guard<std::mutex> lock(gLock);
        gPrevious = previous;
    }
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
