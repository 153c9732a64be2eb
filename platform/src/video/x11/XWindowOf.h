// The X display and window beneath an SDL window.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform {

struct XWindowOf {
    Display* display = nullptr;
    Window window = 0;
};

// Both empty where the window is not an X window (the backend's handles, X11Backend.cpp).
XWindowOf FindXWindow(SDL_Window* window);

} // namespace platform
