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

// Requests run by RunCatchingXErrors, on one connection.
struct Catching {
    Display* display;
    int errors;
};

// Errors come on whichever thread reads the connection's replies; the handler only takes
// this lock and makes no requests.
std::mutex gLock;
std::vector<WatchedWindow> gWatched;
std::vector<Catching*> gCatching;
XErrorHandler gPrevious = nullptr;

// Set while this thread's error is with the handler before ours. A handler that hands on to
// the one it found, set over ours and then found by ours in turn (SDL's, when its video
// starts with ours in place), would send the error round for ever.
thread_local bool tHandedOn = false;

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
        bool taken = false;
        for (Catching* catching : gCatching) {
            if (catching->display == display) {
                catching->errors++;
                taken = true;
            }
        }
        for (WatchedWindow& watched : gWatched) {
            if (watched.window == error->resourceid) {
                watched.failed = true;
                taken = true;
            }
        }
        if (taken)
            return 0;
        previous = gPrevious;
    }
    if ((error->error_code == BadWindow || error->error_code == BadDrawable)
        && !MadeOn(display, error->resourceid))
        return 0;
    if (previous != nullptr && !tHandedOn) {
        tHandedOn = true;
        int result = previous(display, error);
        tHandedOn = false;
        return result;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
        error->request_code, error->minor_code, error->resourceid);
    return 0;
}

// Set outside our lock, which the handler takes while Xlib may hold its own.
void PutInPlace()
{
    XErrorHandler previous = XSetErrorHandler(HandleError);
    if (previous != HandleError) {
        std::lock_guard<std::mutex> lock(gLock);
        gPrevious = previous;
    }
}

} // namespace

void WatchXWindow(unsigned long window)
{
    {
        std::lock_guard<std::mutex> lock(gLock);
        gWatched.push_back(WatchedWindow { window, false });
    }
    PutInPlace();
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

bool RunCatchingXErrors(Display* display, const std::function<void()>& requests)
{
    XSync(display, False);
    Catching catching { display, 0 };
    PutInPlace();
    {
        std::lock_guard<std::mutex> lock(gLock);
        gCatching.push_back(&catching);
    }
    requests();
    XSync(display, False);
    std::lock_guard<std::mutex> lock(gLock);
    std::erase(gCatching, &catching);
    return catching.errors == 0;
}

void RunIgnoringXErrors(Display* display, const std::function<void()>& requests)
{
    RunCatchingXErrors(display, requests);
}

} // namespace platform
