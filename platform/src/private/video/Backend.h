// The kind of display the process draws on, chosen once as SDL's video starts: one table of
// entry points, filled by the backend of the driver SDL opened (X11, Wayland, or any other of
// SDL's drivers, served by SDL alone). Code above asks the table, never the driver's name.
// Everything here is for the UI thread, while video is held.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
struct wl_display;
struct wl_surface;

namespace platform {

class Target;

enum class BackendKind { kNone, kX11, kWayland, kOther };

// What lies beneath an SDL window: the X connection and window, or the Wayland connection
// and surface. Empty for what the window is not.
struct NativeHandles {
    _XDisplay* xDisplay = nullptr;
    unsigned long xWindow = 0;
    wl_display* wlDisplay = nullptr;
    wl_surface* wlSurface = nullptr;
};

// What the UI loop sleeps on between turns: the display connection's file descriptor, and
// the connection to ask for events already read off it. No fd: the loop looks by the clock.
struct DisplayWait {
    int fd = -1;
    void* connection = nullptr;
};

struct Backend {
    BackendKind kind = BackendKind::kNone;
    // SDL's name of the driver, for messages only.
    const char* driver = "";
    // Whether SDL gives a window a surface of pixels only through a GL renderer (Wayland,
    // where SDL 2 has no shared-memory surface of its own).
    bool surfaceNeedsGL = false;

    NativeHandles (*handles)(SDL_Window* window);

    // Ends the process when the window's connection has failed. On X the loss handler does
    // it as soon as Xlib notices (XConnectionLoss.h); elsewhere it is looked for each turn.
    void (*endIfConnectionLost)(SDL_Window* window);

    // A shown window into full screen on its monitor, or back to `windowed`, which is
    // filled with the window's place as it goes. False when nothing changed.
    bool (*setFullScreen)(SDL_Window* window, bool enable, SDL_Rect* windowed);

    // A child window over `area` of the window, drawn by someone else (a preview in another
    // process); 0 with the reason where the display has none.
    unsigned long (*embedChild)(SDL_Window* window, const SDL_Rect& area, std::string* error);
    void (*placeChild)(SDL_Window* window, unsigned long child, const SDL_Rect& area);
    void (*destroyChild)(SDL_Window* window, unsigned long child);

    // The monitors as the display has them now, in the coordinates windows are placed in.
    // `window` may be null (before the first window), when the list SDL read at its start is
    // given.
    std::vector<SDL_Rect> (*monitors)(SDL_Window* window);
    // Asks for word of monitors that come and go, passed on as SDL's window-manager events,
    // which the caller enables; false where none comes that way. And whether an event is such
    // word.
    bool (*watchMonitors)(SDL_Window* window);
    bool (*isMonitorChange)(const SDL_Event& event, SDL_Window* window);

    DisplayWait (*waitOn)(SDL_Window* window);
    // Flushes what was asked and tells whether events already read wait on the connection.
    bool (*eventsQueued)(void* connection);

    // What a window's pixels are drawn through (Target.h): for the game kit's screen, on the
    // software path or where a GPU may draw; for an interface kit's window of ARGB pixels.
    // Null, with the reason, when nothing can draw into the window.
    std::unique_ptr<Target> (*makeScreenTarget)(SDL_Window* window, bool software,
        std::string* error);
    std::unique_ptr<Target> (*makeWindowTarget)(SDL_Window* window, std::string* error);
};

// The backend of the video in use; kind kNone, with every entry answering "nothing", while
// no video is.
const Backend& CurrentBackend();

// Starts SDL's video: the driver SDL_VIDEODRIVER names, or the real ones one by one (never
// SDL's drivers that show nothing), and chooses the backend for it. False with the reason in
// words for the user.
bool StartVideoBackend(std::string* error);
// SDL's video again on a fresh connection (to shed what OpenGL left loaded); what the
// backend holds of its own stays.
bool RestartVideoBackend(std::string* error);
// SDL's video and the backend end.
void StopVideoBackend();

} // namespace platform
