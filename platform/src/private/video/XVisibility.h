// What X tells of whether a window can be seen, beyond being mapped: covered whole by other
// windows (visibility events), or on a screen that DPMS has powered off (no event for that;
// it is asked for).
#pragma once

#include <SDL.h>

namespace platform {

// Asks X for the window's visibility events, besides what is already selected on it; SDL
// passes them on as its window-manager events, which the caller enables. False off X.
bool WatchXVisibility(SDL_Window* window);

enum class XVisibility { Unchanged, Covered, Seen };

// What `event` says of the window: covered whole, or seen at least in part.
XVisibility XVisibilityChange(const SDL_Event& event, SDL_Window* window);

// Whether the window's screen is powered off (DPMS standby, suspend or off). False where
// the server has no DPMS or it is disabled.
bool XScreenPoweredOff(SDL_Window* window);

} // namespace platform
