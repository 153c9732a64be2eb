// The Wayland backend's table: SDL does full screen and follows the outputs (SDL's display
// events); the connection's loss is looked for at each turn, and a window's pixels come
// through GL unless drawn into buffers of our own (WaylandBuffers.h). The UI loop looks for
// SDL's events on the compositor's connection, which SDL reads itself at each turn.
#include "BackendTables.h"

#include "ShmTarget.h"
#include "WaylandConnectionLoss.h"
#include "app/UILoop.h"
#include "sdl/SdlTargets.h"
#include "video/DisplayFormat.h"
#include "video/WindowWithoutGL.h"

#include <cerrno>
#include <cstdio>

#include <wayland-client.h>

namespace platform {

namespace {

// On the software path, buffers of our own: SDL's window surface, and its software renderer,
// would be textures drawn by Mesa's GL on the CPU.
std::unique_ptr<Target> ScreenTarget(SDL_Window* window, bool software, std::string* error)
{
    std::unique_ptr<Target> target;
    if (software) {
        std::string shmError;
        target = MakeShmTarget(window, &shmError);
        if (target != nullptr)
            return target;
        if (MadeWithoutGL(window)) {
            *error = shmError;
            return nullptr;
        }
        std::fprintf(stderr, "%s: %s; drawing through GL instead\n",
            program_invocation_short_name, shmError.c_str());
    } else {
        target = MakeAcceleratedTarget(window, error);
        if (target != nullptr)
            return target;
    }
    return MakeLastResortTarget(window, error);
}

std::unique_ptr<Target> WindowTarget(SDL_Window* window, std::string* error)
{
    if (UseSoftwareRendering()) {
        std::string ignored; // the renderer is tried instead
        std::unique_ptr<Target> target = MakeShmTarget(window, &ignored);
        if (target != nullptr)
            return target;
    }
    // One made without GL has nothing else to draw into it.
    if (MadeWithoutGL(window)) {
        *error = "cannot open a window: " + WithDisplayFormat(window, SDL_GetError());
        return nullptr;
    }
    return SdlWindowTarget(window, error);
}

DisplayWait WaitOn(SDL_Window* window)
{
    wl_display* display = CurrentBackend().handles(window).wlDisplay;
    if (display == nullptr)
        return {};
    return { wl_display_get_fd(display), display };
}

bool EventsQueued(void* connection)
{
    auto* display = static_cast<wl_display*>(connection);
    // Events already read off the connection and not yet dispatched would not show on it:
    // another turn first, where SDL dispatches them. Otherwise what was asked goes out.
    if (wl_display_prepare_read(display) != 0)
        return true;
    wl_display_cancel_read(display);
    wl_display_flush(display);
    return false;
}

} // namespace

const Backend& WaylandBackend()
{
    static const Backend wayland = [] {
        Backend table = ServedBySdl(BackendKind::kWayland, "wayland");
        table.surfaceNeedsGL = true;
        table.endIfConnectionLost = EndIfWaylandConnectionLost;
        table.waitOn = WaitOn;
        table.eventsQueued = EventsQueued;
        table.makeScreenTarget = ScreenTarget;
        table.makeWindowTarget = WindowTarget;
        return table;
    }();
    return wayland;
}

} // namespace platform
