// The targets that SDL itself draws: a streaming texture that its renderer scales (for a GPU,
// or SDL's software renderer where nothing else can draw), and the window's own surface, for
// a video driver that is neither X11 nor Wayland.
#pragma once

#include "video/Target.h"

namespace platform {

// A width x height texture drawn by a renderer made with `flags` (SDL_CreateRenderer's),
// scaled into each place, with black around it. Null, with the reason, when none can be made.
std::unique_ptr<Target> MakeRendererTarget(SDL_Window* window, Uint32 flags,
    std::string* error);

// A GPU's renderer with vsync; where there is none, SDL is told to keep a window's surface
// off GL, for the software path that follows.
std::unique_ptr<Target> MakeAcceleratedTarget(SDL_Window* window, std::string* error);

// SDL's software renderer, where nothing else draws; the reason names what the display is
// when it cannot either.
std::unique_ptr<Target> MakeLastResortTarget(SDL_Window* window, std::string* error);

// The window's own surface, where its pixels are 2 or 4 bytes of direct colour.
std::unique_ptr<Target> MakeSurfaceTarget(SDL_Window* window, std::string* error);

} // namespace platform
