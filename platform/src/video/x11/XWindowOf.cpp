/*
 * Gets a window's X11 handles through SDL's window-manager query.
 */
#include "XWindowOf.h"

#include <SDL_syswm.h>

namespace platform {

XWindowOf FindXWindow(SDL_Window* window)
{
    // SDL checks the version, so it must be set before the query.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return { info.info.x11.display, info.info.x11.window };
}

} // namespace platform
