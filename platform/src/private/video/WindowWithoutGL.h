// Windows for the software path on Wayland that load nothing of Mesa. SDL 2.26 makes every
// Wayland window that is not a Vulkan window an OpenGL one, with an EGL surface: that alone
// initialises Mesa's EGL and its software driver, some 50 MiB resident, although the software
// path draws into shared-memory buffers of its own (WaylandBuffers.h) and never through GL.
// Such windows are made as Vulkan windows instead, over a loader of our own that SDL loads in
// place of Vulkan's (WindowLoader.cpp), which offers no surface: the window is the bare
// Wayland surface the buffers are attached to.
#pragma once

#include <SDL.h>

namespace platform {

// SDL_CreateWindow, made without GL where the window is drawn into through WaylandBuffers
// only: on Wayland when the software path is taken. Elsewhere, or where the loader cannot be
// loaded, the plain SDL_CreateWindow. UI thread, with video started.
SDL_Window* CreateWindowForSoftwarePath(const char* title, int x, int y, int width, int height,
    Uint32 flags);

// Whether the window was made without GL: then nothing but WaylandBuffers can draw into it.
bool MadeWithoutGL(SDL_Window* window);

} // namespace platform
