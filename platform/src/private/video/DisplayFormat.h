// What about a display keeps SDL from drawing into its windows, for the message of a window
// or screen that could not be opened.
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// `failure` (SDL's own words) after what the window's display is, where SDL could not use
// its pixels: "the X display \":1\" is 8 bits deep with a PseudoColor visual, which cannot
// be drawn into here (Couldn't find matching render driver)". For a display SDL draws into,
// `failure` alone.
std::string WithDisplayFormat(SDL_Window* window, const std::string& failure);

} // namespace platform
