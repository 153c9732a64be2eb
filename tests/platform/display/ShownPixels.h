// What a display really shows of a window, read back as colours of 16 bits a channel, so that
// pixels of any depth compare with what was meant: an X window's pixels (XGetImage) through
// the colormap installed on the screen or through the visual's masks, a part of a Wayland
// output as grim takes it, and an SDL window's own surface.
#pragma once

#include <SupportDefs.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace display_test {

struct Colour {
    uint16 red = 0;
    uint16 green = 0;
    uint16 blue = 0;
    bool operator==(const Colour&) const = default;
};

struct ShownPixels {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An 8-bit channel as 16 bits (255 full).
inline uint16 Wide(uint8 value)
{
    return static_cast<uint16>(value * 257);
}

// The channel `mask` selects in `pixel`, scaled to 16 bits.
uint16 Channel(uint32 pixel, uint32 mask);

std::string Describe(const Colour& colour);

// The X window's pixels on the display DISPLAY names, read on a connection of our own, as an
// outside client sees them: at 8 bits through the colormap installed on the screen, whatever
// that is. False, with the reason, where the window is not all on screen.
bool ReadXWindow(unsigned long window, ShownPixels* shown, std::string* error);

// The X window's colormap now; 0 where it cannot be read.
unsigned long ColormapOf(unsigned long window);

// "" where the window has the colormap `before` again and the screen's default one is
// installed, as before anyone gave the window a colormap of its own; otherwise which not.
std::string ColormapsGivenBack(unsigned long window, unsigned long before);

// That part of the Wayland output, as grim reads it from the compositor WAYLAND_DISPLAY names.
bool ReadWaylandOutput(const SDL_Rect& area, ShownPixels* shown, std::string* error);

// The window's own surface, where SDL's offscreen driver keeps what a window shows.
bool ReadWindowSurface(SDL_Window* window, ShownPixels* shown, std::string* error);

} // namespace display_test
