#include "ForeignWindowPresenter.h"

#include "video/Backend.h"
#include "video/XErrorTrap.h"
#include "video/XSideConnection.h"

#include <cstdio>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

std::string WindowName(unsigned long window)
{
    char name[32];
    std::snprintf(name, sizeof name, "0x%lx", window);
    return name;
}

std::string DisplayName()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

} // namespace

ForeignWindowPresenter::ForeignWindowPresenter(unsigned long window, bool showFrameRate)
    : WindowPresenter(showFrameRate)
    , requested_(window)
{
}

ForeignWindowPresenter::~ForeignWindowPresenter()
{
    Close();
}

// Asked before SDL is handed the window, which SDL takes the attributes of without looking
// whether the request failed; on the backend's own connection, as SDL names its own only
// through a window.
bool ForeignWindowPresenter::CheckWindow(std::string* error)
{
    Display* display = XSideConnection();
    if (display == nullptr) {
        *error = "cannot connect to the X display \"" + DisplayName() + "\"";
        return false;
    }
    xWindow_ = requested_ != 0 ? requested_ : DefaultRootWindow(display);
    WatchXWindow(xWindow_);
    watching_ = true;
    XWindowAttributes attributes;
    bool exists = XGetWindowAttributes(display, xWindow_, &attributes) != 0;
    if (!exists) {
        *error = "there is no window " + WindowName(xWindow_) + " on the X display \""
            + DisplayName() + "\"";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        *error = "window " + WindowName(xWindow_) + " is input-only: nothing can be drawn in it";
        return false;
    }
    return true;
}

SDL_Window* ForeignWindowPresenter::MakeWindow(const char*, bool* software, std::string* error)
{
    const Backend& backend = CurrentBackend();
    if (backend.kind != BackendKind::kX11) {
        *error = std::string("drawing into an X window needs SDL's x11 video driver, not ")
            + (*backend.driver != '\0' ? backend.driver : "none");
        return nullptr;
    }
    if (!CheckWindow(error))
        return nullptr;

    // An accelerated renderer needs the window to be taken for OpenGL.
    if (!*software)
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(xWindow_));
    SDL_ResetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL);
    if (window == nullptr) {
        *error = "cannot draw into window " + WindowName(xWindow_) + ": " + SDL_GetError();
        return nullptr;
    }

    display_ = backend.handles(window).xDisplay;
    if (display_ == nullptr) {
        *error = "cannot draw into window " + WindowName(xWindow_) + ": " + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }

    // SDL asks for no events on a window it did not make: without these it would never
    // learn of new sizes, of parts to draw again, or of the window's end.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, xWindow_, &attributes) != 0) {
        keptEventMask_ = attributes.your_event_mask;
        XSelectInput(display_, xWindow_, keptEventMask_ | StructureNotifyMask | ExposureMask);
        selected_ = true;
    }
    XSync(display_, False);
    if (!selected_ || XWindowFailed(xWindow_)) {
        *error = "window " + WindowName(xWindow_) + " went away";
        SDL_DestroyWindow(window);
        return nullptr;
    }

    // The window's end comes as X's own event only.
    keptSysWmState_ = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    sysWmEnabled_ = true;
    return window;
}

void ForeignWindowPresenter::ReleaseWindow()
{
    if (Window() != nullptr) {
        // The window is its owner's again, with its events as they were.
        if (selected_ && !destroyed_)
            XSelectInput(display_, xWindow_, keptEventMask_);
        SDL_DestroyWindow(Window());
    }
    if (sysWmEnabled_ && keptSysWmState_ == SDL_DISABLE)
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    if (display_ != nullptr)
        XSync(display_, False);
    if (watching_)
        ForgetXWindow(xWindow_);
    watching_ = false;
    sysWmEnabled_ = false;
    selected_ = false;
    display_ = nullptr;
}

void ForeignWindowPresenter::WindowEvent(const SDL_Event& event)
{
    // Keys, clicks and moves are for the window's owner to judge: none is reported.
    switch (event.type) {
    case SDL_SYSWMEVENT: {
        const SDL_SysWMmsg* message = event.syswm.msg;
        if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
            break;
        const XEvent& x = message->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == xWindow_) {
            destroyed_ = true;
            StopDrawing();
        }
        break;
    }
    }
}

bool ForeignWindowPresenter::WindowLost()
{
    // A request that failed on the window tells as much as its DestroyNotify.
    if (XWindowFailed(xWindow_))
        destroyed_ = true;
    return destroyed_;
}

} // namespace platform
