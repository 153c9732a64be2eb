/*
 * Makes and alters X windows over a connection of its own, and notes which X errors reach the
 * handler it installs. Each request that changes something is followed by XSync, so by the time
 * the call returns the server has dealt with it and any error it raised has gone through the
 * handler. RecordError appends the resource id of each error to a list shared by the whole
 * process, and RecordedXErrors hands out a copy under the same lock.
 */
#include "WindowOwner.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>

namespace display_test {

WindowOwner::WindowOwner()
    : display_(XOpenDisplay(nullptr))
{
}

WindowOwner::~WindowOwner()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

unsigned long WindowOwner::MakeWindow(int width, int height, bool inputOnly)
{
    Window root = DefaultRootWindow(display_);
    Window window;
    if (inputOnly) {
        XSetWindowAttributes none {};
        // The X protocol wants depth 0 and border 0 for an input-only window, else BadMatch;
        // CopyFromParent is 0. The value mask of 0 means that nothing in `none` is used.
        window = XCreateWindow(display_, root, 0, 0, width, height, 0, CopyFromParent,
            InputOnly, CopyFromParent, 0, &none);
    } else {
        window = XCreateSimpleWindow(display_, root, 0, 0, width, height, 0, 0, 0x808080);
    }
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void WindowOwner::Resize(unsigned long window, int width, int height)
{
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

void WindowOwner::Destroy(unsigned long window)
{
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

bool WindowOwner::IsMapped(unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) != 0
        && attributes.map_state == IsViewable;
}

void WindowOwner::WatchMaps()
{
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

std::vector<unsigned long> WindowOwner::Mapped()
{
    // The round trip brings in the events the server has already sent. The loop then empties the
    // queue, so a second call reports only windows mapped since the first.
    XSync(display_, False);
    std::vector<unsigned long> mapped;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify)
            mapped.push_back(event.xmap.window);
    }
    return mapped;
}

void WindowOwner::FreeMissingPixmap(unsigned long id)
{
    XFreePixmap(display_, id);
    XSync(display_, False);
}

std::string WindowName(unsigned long window)
{
    char name[32];
    std::snprintf(name, sizeof name, "0x%lx", window);
    return name;
}

namespace {

std::mutex gErrorsLock;
std::vector<unsigned long> gErrors;

int RecordError(Display*, XErrorEvent* error)
{
    std::lock_guard<std::mutex> lock(gErrorsLock);
    gErrors.push_back(error->resourceid);
    return 0;
}

} // namespace

void RecordXErrors()
{
    XSetErrorHandler(RecordError);
}

std::vector<unsigned long> RecordedXErrors()
{
    std::lock_guard<std::mutex> lock(gErrorsLock);
    return gErrors;
}

} // namespace display_test
