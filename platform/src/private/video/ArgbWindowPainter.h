// 32-bit ARGB pictures (the interface kit's windows) shown in an X window through an image of
// our own, never SDL's window surface, whose shared memory any user could attach: converted
// into the window's own pixels, through the visual's masks for direct colour, or, on 8-bit PseudoColor, into a private
// colormap that holds a 6 x 6 x 6 colour cube and a ramp of 40 greys (the panel's greys
// come out true). UI thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace platform {

class ArgbWindowPainter {
public:
    virtual ~ArgbWindowPainter();
    // Shows width x height pixels, rows `width` apart, at the window's top left.
    virtual void Paint(const uint32_t* pixels, int width, int height) = 0;
};

// Null where `window` is no X window of such a visual.
std::unique_ptr<ArgbWindowPainter> MakeArgbWindowPainter(SDL_Window* window);

} // namespace platform
