// The Wayland backend's table: SDL does full screen and follows the outputs (SDL's display
// events); the connection's loss is looked for at each turn, and a window's pixels come
// through GL unless drawn into buffers of our own (WaylandBuffers.h). The UI loop looks for
// SDL's events by the clock, as SDL reads the compositor's itself.
#include "BackendTables.h"

#include "ShmTarget.h"
#include "WaylandConnectionLoss.h"
#include "app/UILoop.h"
#include "sdl/SdlTargets.h"
#include "video/DisplayFormat.h"
#include "video/WindowWithoutGL.h"

#include <cerrno>
#include <cstdio>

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
    target = MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, error);
    if (target == nullptr)
        *error = WithDisplayFormat(window, *error);
    return target;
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

} // namespace

const Backend& WaylandBackend()
{
    static const Backend wayland = [] {
        Backend table = ServedBySdl(BackendKind::kWayland, "wayland");
        table.surfaceNeedsGL = true;
        table.endIfConnectionLost = EndIfWaylandConnectionLost;
        table.makeScreenTarget = ScreenTarget;
        table.makeWindowTarget = WindowTarget;
        return table;
    }();
    return wayland;
}

} // namespace platform
