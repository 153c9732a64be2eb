// The palette cycler's arithmetic: colour fades, the black-to-peak ramp, and laying a ramp
// into a palette half at a rotation. Integer arithmetic only; no threads, no display.
#pragma once

#include <GraphicsDefs.h>

namespace color_cycle {

const int kHalfSize = 128;
const int kRampSize = 64;

// A fade of one half's peak colour from one target to the next. Only red, green and blue
// are used.
struct Fade {
    rgb_color from;
    rgb_color to;
    rgb_color peak;
    int length;
    int position;
};

// A fade that starts at black and needs a new target at once.
Fade StartingFade();

// A new, fairly bright target colour, from exactly three draws of rand(): red + green is at
// least 127 and red + green + blue at least 382.
rgb_color DrawTargetColor();

// Moves the fade on by one position and fills the 64 ramp entries from black to the new
// peak colour. When the fade has reached its target, new targets are drawn until one
// differs from the old target, so the length is never 0.
void AdvanceFade(Fade& fade, rgb_color ramp[kRampSize]);

// Peak colour at the fade's current position (signed arithmetic, truncated toward zero).
rgb_color PeakColor(const Fade& fade);

// Ramp entries i = 0..63: peak x i / 63 per channel; the alpha byte is left as it is.
void BuildRamp(rgb_color peak, rgb_color ramp[kRampSize]);

// Writes the symmetric ramp into the 128 entries of one palette half, rotated by phase:
// entry (phase + k) mod 128 and entry (phase + 127 - k) mod 128 get ramp entry k.
void LayRamp(const rgb_color ramp[kRampSize], int phase, rgb_color half[kHalfSize]);

} // namespace color_cycle
