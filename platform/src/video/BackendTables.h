// What each backend's file hands to the choice in Backend.cpp, and the ways SDL serves every
// driver, for the entries a backend leaves to SDL.
#pragma once

#include "video/Backend.h"

namespace platform {

const Backend& X11Backend();
// Before SDL opens an X connection: the loss handler, the backend's own connection and the
// visual windows are made with. The connection stays until EndX11, also across a failed start.
void PrepareX11();
void EndX11();

const Backend& WaylandBackend();

// A table that SDL serves alone, for a backend to fill in what it does itself: SDL's account
// of the window (its window-manager info), its own full screen, the displays SDL knows, no
// child windows, no word of monitors but SDL's events, no connection to sleep on.
Backend ServedBySdl(BackendKind kind, const char* driver);

// The displays SDL read when its video started, or followed since.
std::vector<SDL_Rect> SdlDisplayBounds(SDL_Window* window);
unsigned long NoChildWindows(SDL_Window* window, const SDL_Rect& area, std::string* error);
// The targets of a driver SDL serves alone (sdl/SdlTargets.cpp).
std::unique_ptr<Target> SdlScreenTarget(SDL_Window* window, bool software, std::string* error);
std::unique_ptr<Target> SdlWindowTarget(SDL_Window* window, std::string* error);

} // namespace platform
