#include "XVisualChoice.h"

#include <SDL_hints.h>

#include <cstdio>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

namespace {

// The visual windows should have, or 0 to leave SDL's choice. An 8-bit TrueColor visual,
// which the server may offer beside PseudoColor, would show a palette picture in 3-3-2.
VisualID PreferredVisual(Display* display)
{
    int screen = DefaultScreen(display);
    int depth = DefaultDepth(display, screen);
    Visual* standard = DefaultVisual(display, screen);
    if ((standard->c_class == PseudoColor && depth == 8) || standard->c_class == TrueColor)
        return XVisualIDFromVisual(standard);
    XVisualInfo info;
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &info) != 0)
        return info.visualid;
    return 0;
}

} // namespace

void ChooseXVisual(Display* display)
{
    // SDL's window hint, not its display's visual: SDL finds no display at all when that
    // is PseudoColor, having no pixel format for it. The user's variables win over a hint.
    SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (std::getenv("SDL_VIDEO_X11_VISUALID") != nullptr)
        return;
    if (display == nullptr)
        return;
    VisualID visual = PreferredVisual(display);
    if (visual == 0)
        return;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(visual));
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
}

} // namespace platform
