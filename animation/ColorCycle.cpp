/*
 * Computes fading peak colours and the palette ramps made from them. AdvanceFade drives a step: it
 * picks a new target once the current fade is used up, interpolates the peak and rebuilds the
 * ramp. LayRamp only places a finished ramp, so it can run at every rotation between fade steps.
 * Fade state stays with the caller; only rand()'s sequence is shared.
 */
#include "ColorCycle.h"

#include <cstdlib>

namespace color_cycle {

namespace {

int Distance(uint8 a, uint8 b)
{
    int d = static_cast<int>(a) - static_cast<int>(b);
    return d < 0 ? -d : d;
}

uint8 Between(uint8 from, uint8 to, int position, int length)
{
    // Length must not be 0; AdvanceFade ensures that before it calls PeakColor.
    return static_cast<uint8>(from + (static_cast<int>(to) - from) * position / length);
}

} // namespace

Fade StartingFade()
{
    Fade fade {};
    fade.to = { 0, 0, 0, 0 };
    fade.length = 0;
    fade.position = 0;
    return fade;
}

rgb_color DrawTargetColor()
{
    rgb_color color { 0, 0, 0, 0 };
    int red = rand() & 0xff;
    int a = 127 - red;
    if (a < 0)
        a = 0;
    int green = a + rand() % (256 - a);
    // At most 255, since red + green is at least 127, so the modulus below stays at least 1: red
    // 27 and green 100 force blue to 255.
    int b = 382 - red - green;
    if (b < 0)
        b = 0;
    int blue = b + rand() % (256 - b);
    color.red = static_cast<uint8>(red);
    color.green = static_cast<uint8>(green);
    color.blue = static_cast<uint8>(blue);
    return color;
}

rgb_color PeakColor(const Fade& fade)
{
    rgb_color peak = fade.peak;
    peak.red = Between(fade.from.red, fade.to.red, fade.position, fade.length);
    peak.green = Between(fade.from.green, fade.to.green, fade.position, fade.length);
    peak.blue = Between(fade.from.blue, fade.to.blue, fade.position, fade.length);
    return peak;
}

void BuildRamp(rgb_color peak, rgb_color ramp[kRampSize])
{
    for (int i = 0; i < kRampSize; i++) {
        ramp[i].red = static_cast<uint8>(peak.red * i / 63);
        ramp[i].green = static_cast<uint8>(peak.green * i / 63);
        ramp[i].blue = static_cast<uint8>(peak.blue * i / 63);
    }
}

void AdvanceFade(Fade& fade, rgb_color ramp[kRampSize])
{
    if (fade.position == fade.length) {
        // Tested at the end: at least one new target, and again while it equals the old.
        do {
            fade.from = fade.to;
            fade.to = DrawTargetColor();
            int length = Distance(fade.to.red, fade.from.red);
            int green = Distance(fade.to.green, fade.from.green);
            int blue = Distance(fade.to.blue, fade.from.blue);
            if (green > length)
                length = green;
            if (blue > length)
                length = blue;
            // The largest channel distance, so no channel moves by more than 1 per position.
            fade.length = length;
            fade.position = 0;
        } while (fade.length == 0);
    }
    fade.peak = PeakColor(fade);
    BuildRamp(fade.peak, ramp);
    // The target itself appears as position 0 of the next fade.
    fade.position++;
}

void LayRamp(const rgb_color ramp[kRampSize], int phase, rgb_color half[kHalfSize])
{
    for (int k = 0; k < kRampSize; k++) {
        half[(phase + k) % kHalfSize] = ramp[k];
        // Mirrors the ramp: at phase 0, entry 63 lands on 63 and 64.
        half[(phase + 127 - k) % kHalfSize] = ramp[k];
    }
}

} // namespace color_cycle
