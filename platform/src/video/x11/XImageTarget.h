// The target of an X window at any depth (XImageTarget.cpp).
#pragma once

#include "video/Target.h"
#include "x11/XColormap.h"

namespace platform {

// Null, with the reason, where `window` is no X window of 8-bit PseudoColor or of direct
// colour in 16 or 32-bit pixels. `cells`: what an 8-bit window's colormap is to hold.
std::unique_ptr<Target> MakeXImageTarget(SDL_Window* window, XColormap::Cells cells,
    std::string* error);

} // namespace platform
