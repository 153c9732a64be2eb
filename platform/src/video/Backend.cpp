#include "video/Backend.h"

#include "BackendTables.h"

#include <platform/QuotedText.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: X's and Wayland's headers, for the window's handles.
#include <SDL_syswm.h>

namespace platform {

namespace {

void NothingToEnd(SDL_Window*) {}

void NoChild(SDL_Window*, unsigned long) {}

void NoPlace(SDL_Window*, unsigned long, const SDL_Rect&) {}

bool NoMonitorWord(SDL_Window*)
{
    return false;
}

bool NoMonitorChange(const SDL_Event&, SDL_Window*)
{
    return false;
}

DisplayWait NoWait(SDL_Window*)
{
    return {};
}

bool NothingQueued(void*)
{
    return false;
}

NativeHandles SdlWindowHandles(SDL_Window* window)
{
    NativeHandles handles;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info))
        return handles;
    if (info.subsystem == SDL_SYSWM_X11) {
        handles.xDisplay = info.info.x11.display;
        handles.xWindow = info.info.x11.window;
    } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
        handles.wlDisplay = info.info.wl.display;
        handles.wlSurface = info.info.wl.surface;
    }
    return handles;
}

bool SdlSetFullScreen(SDL_Window* window, bool enable, SDL_Rect*)
{
    return SDL_SetWindowFullscreen(window, enable ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

// While no video is held: no window has anything beneath it.
const Backend kNoBackend = [] {
    Backend none = ServedBySdl(BackendKind::kNone, "");
    none.handles = [](SDL_Window*) { return NativeHandles {}; };
    none.setFullScreen = [](SDL_Window*, bool, SDL_Rect*) { return false; };
    none.monitors = [](SDL_Window*) { return std::vector<SDL_Rect> {}; };
    return none;
}();

// Any other of SDL's drivers (KMS/DRM, say): SDL does it all.
Backend gOtherBackend;

const Backend* gCurrent = &kNoBackend;

bool IsHeadlessDriver(const char* name)
{
    return name != nullptr
        && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0
            || std::strcmp(name, "evdev") == 0);
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Wayland's socket lives in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY names it in full; without
// either there is nothing to connect to, and trying only makes libwayland complain.
bool MayHaveCompositor(const char* driver)
{
    if (std::strcmp(driver, "wayland") != 0)
        return true;
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    return std::getenv("XDG_RUNTIME_DIR") != nullptr || (socket != nullptr && socket[0] == '/');
}

// SDL tries X first. A Wayland session without X (no DISPLAY) is served by Wayland at once,
// without asking Xlib for a display that is not there.
std::vector<const char*> VideoDriversToTry()
{
    std::vector<const char*> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const char* name = SDL_GetVideoDriver(i);
        if (name != nullptr && !IsHeadlessDriver(name) && MayHaveCompositor(name))
            drivers.push_back(name);
    }
    if (IsSet("WAYLAND_DISPLAY") && !IsSet("DISPLAY"))
        std::stable_partition(drivers.begin(), drivers.end(),
            [](const char* name) { return std::strcmp(name, "wayland") == 0; });
    return drivers;
}

// Starts SDL's video with the driver named, or with the one SDL_VIDEODRIVER names where it
// is null. X's own preparations come before an X connection opens, and only then: a Wayland
// display has nothing of X.
bool InitVideoWith(const char* name)
{
    const char* driver = name != nullptr ? name : std::getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER may list several.
    if (driver != nullptr && std::strstr(driver, "x11") != nullptr)
        PrepareX11();
    if (name != nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (name != nullptr)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return opened;
}

// Names the displays that were tried, as the user set them; what each of SDL's drivers
// said about it tells the user nothing more.
std::string NoDisplayMessage()
{
    std::vector<std::string> tried;
    if (IsSet("DISPLAY"))
        tried.push_back("the X display " + QuotedText(std::getenv("DISPLAY")));
    if (IsSet("WAYLAND_DISPLAY"))
        tried.push_back("the Wayland display " + QuotedText(std::getenv("WAYLAND_DISPLAY")));
    if (tried.empty())
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "cannot open " + tried[0] + (tried.size() > 1 ? " nor " + tried[1] : "");
}

// The one place that asks SDL which driver it opened.
const Backend* BackendOfDriver(const char* driver)
{
    if (std::strcmp(driver, "x11") == 0)
        return &X11Backend();
    if (std::strcmp(driver, "wayland") == 0)
        return &WaylandBackend();
    gOtherBackend = ServedBySdl(BackendKind::kOther, driver);
    return &gOtherBackend;
}

// Left to itself, SDL falls back to its offscreen driver when there is no display, and the
// saver would run on, invisible. Try the real drivers one by one instead, unless the user
// named one; refuse the drivers that show nothing either way.
bool StartSdlVideo(std::string* error)
{
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named != nullptr && *named != '\0') {
        if (!InitVideoWith(nullptr)) {
            *error = std::string("cannot open a display with SDL's ") + named
                + " driver: " + SDL_GetError();
            return false;
        }
    } else {
        bool opened = false;
        for (const char* name : VideoDriversToTry()) {
            opened = InitVideoWith(name);
            if (opened)
                break;
        }
        if (!opened) {
            *error = NoDisplayMessage();
            return false;
        }
    }

    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || IsHeadlessDriver(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = std::string("no display: SDL's ") + (driver != nullptr ? driver : "chosen")
            + " driver shows nothing";
        return false;
    }
    gCurrent = BackendOfDriver(driver);
    return true;
}

} // namespace

Backend ServedBySdl(BackendKind kind, const char* driver)
{
    return Backend {
        .kind = kind,
        .driver = driver,
        .surfaceNeedsGL = false,
        .handles = SdlWindowHandles,
        .endIfConnectionLost = NothingToEnd,
        .setFullScreen = SdlSetFullScreen,
        .embedChild = NoChildWindows,
        .placeChild = NoPlace,
        .destroyChild = NoChild,
        .monitors = SdlDisplayBounds,
        .watchMonitors = NoMonitorWord,
        .isMonitorChange = NoMonitorChange,
        .waitOn = NoWait,
        .eventsQueued = NothingQueued,
        .makeScreenTarget = SdlScreenTarget,
        .makeWindowTarget = SdlWindowTarget,
    };
}

std::vector<SDL_Rect> SdlDisplayBounds(SDL_Window*)
{
    std::vector<SDL_Rect> bounds;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; i++) {
        SDL_Rect rect;
        if (SDL_GetDisplayBounds(i, &rect) == 0)
            bounds.push_back(rect);
    }
    return bounds;
}

unsigned long NoChildWindows(SDL_Window*, const SDL_Rect&, std::string* error)
{
    *error = "the window is not on an X11 display";
    return 0;
}

const Backend& CurrentBackend()
{
    return *gCurrent;
}

bool StartVideoBackend(std::string* error)
{
    if (StartSdlVideo(error)) {
        // Only X keeps anything of its own.
        if (gCurrent->kind != BackendKind::kX11)
            EndX11();
        return true;
    }
    EndX11();
    return false;
}

bool RestartVideoBackend(std::string* error)
{
    gCurrent = &kNoBackend;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return StartVideoBackend(error);
}

void StopVideoBackend()
{
    gCurrent = &kNoBackend;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EndX11();
}

} // namespace platform
