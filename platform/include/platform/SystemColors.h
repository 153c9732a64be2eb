// The system's 256-colour map, in which 8-bit icons and bitmaps name their colours. Part of
// the platform's interface for hosts and tools.
//
// Its layout, for whoever draws in it:
//   0 .. 31     greys from black (0) to white (31), evenly spaced
//   32 .. 247   a 6 x 6 x 6 colour cube: 32 + 36 red + 6 green + blue, each level 0 .. 5
//               standing for 0, 51, 102, 153, 204, 255
//   248 .. 254  the interface's own tints: panel grey, its shadow and highlight, the
//               window tab's yellow, the focus blue, a dark and a light keyline grey
//   255         transparent: no colour of its own (shown as white, alpha 0)
#pragma once

#include <GraphicsDefs.h>

namespace platform {

// The index that marks a transparent pixel.
constexpr uint8 kTransparentIndex = 255;

// The 256 entries.
const rgb_color* SystemColorMap();

} // namespace platform
