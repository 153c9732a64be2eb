// Colours and screen spaces.
#pragma once

#include <SupportDefs.h>

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;
};

// Screen spaces for a full-screen display. Only 640 x 480 with one byte per pixel exists.
enum : uint32 {
    B_8_BIT_640x480 = 0x00000001,
};
