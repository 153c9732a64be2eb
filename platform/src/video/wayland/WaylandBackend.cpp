// The Wayland backend's table: SDL does full screen and follows the outputs (SDL's display
// events); the connection's loss is looked for at each turn, and a window's pixels come
// through GL unless drawn into buffers of our own (WaylandBuffers.h). The UI loop looks for
// SDL's events by the clock, as SDL reads the compositor's itself.
#include "BackendTables.h"

#include "WaylandConnectionLoss.h"

namespace platform {

const Backend& WaylandBackend()
{
    static const Backend wayland = [] {
        Backend table = ServedBySdl(BackendKind::kWayland, "wayland");
        table.surfaceNeedsGL = true;
        table.endIfConnectionLost = EndIfWaylandConnectionLost;
        return table;
    }();
    return wayland;
}

} // namespace platform
