// The monitors of an X display as RandR has them now, and word when they change. SDL keeps a
// list of its own that it reads when video starts and does not bring up to date when a
// monitor is switched on or off with xrandr; these ask the server.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform {

// Asks for RandR's events on the window's root window; SDL passes them on as its
// window-manager events, which the caller enables. False off X or without RandR.
bool WatchXMonitors(SDL_Window* window);

// Whether `event` tells of a change of the monitors (RandR's screen, CRTC or output change).
bool IsXMonitorChange(const SDL_Event& event, SDL_Window* window);

// Every active monitor of the window's screen, in root-window coordinates; none where
// RandR does not answer.
std::vector<SDL_Rect> XMonitorBounds(SDL_Window* window);

} // namespace platform
