#include "WaylandConnectionLoss.h"

#include "video/Backend.h"

#include <wayland-client.h>

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

void EndIfWaylandConnectionLost(SDL_Window* window)
{
    wl_display* display = CurrentBackend().handles(window).wlDisplay;
    if (display == nullptr || wl_display_get_error(display) == 0)
        return;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string line = std::string(program_invocation_short_name) + ": lost the Wayland display";
    if (name != nullptr && *name != '\0')
        line += std::string(" \"") + name + "\"";
    line += ": the connection to the compositor has closed\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    // Not exit(): the module's threads still draw, and SDL cannot be shut down on a dead
    // connection any more than on X.
    _exit(1);
}

} // namespace platform
