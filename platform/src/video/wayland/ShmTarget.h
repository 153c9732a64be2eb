// The target of a Wayland window on the software path (ShmTarget.cpp).
#pragma once

#include "video/Target.h"

namespace platform {

// Null, with the reason, where the window is not on Wayland or the compositor offers no
// shared memory.
std::unique_ptr<Target> MakeShmTarget(SDL_Window* window, std::string* error);

} // namespace platform
