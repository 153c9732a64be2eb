// The end of the connection to the Wayland compositor: it went away, or it closed the
// connection. SDL only posts SDL_QUIT for it, which the screens cannot tell from other
// reasons to quit, and every later request fails without a word: the saver would run on,
// invisible, until stopped by hand. As on X (see XConnectionLoss.h), the process says in one
// line on stderr which display was lost and ends at once with status 1.
#pragma once

#include <SDL.h>

namespace platform {

// Ends the process if `window` is on SDL's Wayland driver and its connection has failed.
// On the UI thread.
void EndIfWaylandConnectionLost(SDL_Window* window);

} // namespace platform
