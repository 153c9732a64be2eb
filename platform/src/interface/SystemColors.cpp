/*
 * Builds a table of 256 colours on the first request and hands out a pointer to it: greys, then a
 * colour cube, then the interface's tints and one transparent entry.
 */
#include <platform/SystemColors.h>

#include <array>

namespace platform {

namespace {

std::array<rgb_color, 256> MakeMap()
{
    std::array<rgb_color, 256> map {};
    for (int i = 0; i < 32; i++) {
        // Adding 15 before the division by 31 rounds to the nearest level: i = 16 gives 4095 / 31
        // = 132.
        uint8 level = static_cast<uint8>((i * 255 + 15) / 31);
        map[i] = rgb_color { level, level, level, 255 };
    }
    for (int red = 0; red < 6; red++) {
        for (int green = 0; green < 6; green++) {
            for (int blue = 0; blue < 6; blue++) {
                // The cube takes entries 32 to 247; red 1, green 2, blue 3 lands at 83 as 51, 102,
                // 153.
                map[32 + 36 * red + 6 * green + blue] = rgb_color { static_cast<uint8>(51 * red),
                    static_cast<uint8>(51 * green), static_cast<uint8>(51 * blue), 255 };
            }
        }
    }
    const rgb_color tints[] = {
        { 216, 216, 216, 255 }, // panel grey
        { 152, 152, 152, 255 }, // its shadow
        { 240, 240, 240, 255 }, // its highlight
        { 255, 203, 0, 255 }, // window tab yellow
        { 0, 0, 229, 255 }, // focus blue
        { 96, 96, 96, 255 }, // dark keyline
        { 184, 184, 184, 255 }, // light keyline
    };
    for (int i = 0; i < 7; i++)
        map[248 + i] = tints[i];
    map[kTransparentIndex] = rgb_color { 255, 255, 255, 0 };
    return map;
}

} // namespace

const rgb_color* SystemColorMap()
{
    static const std::array<rgb_color, 256> map = MakeMap();
    return map.data();
}

} // namespace platform
