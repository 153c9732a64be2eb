// Full screen on X without SDL's own full-screen state. SDL asks the window manager and then
// polls for up to 100 ms for its answer, on every change and whenever a full-screen window is
// shown; with no window manager that answer never comes, and each change costs the whole
// wait. These make the same request (_NET_WM_STATE_FULLSCREEN, which a window manager
// honours) and move the window over the screen themselves, which a bare X server does at
// once, so nothing waits either way.
#pragma once

#include <SDL.h>

namespace platform {

// For a shown window: into full screen over `bounds`, or back to `windowed`.
void ChangeFullScreen(SDL_Window* window, bool enable, const SDL_Rect& bounds,
    const SDL_Rect& windowed);

} // namespace platform
