// Drawing patterns, resizing modes, view flags and window kinds.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

// An 8 x 8 bit pattern choosing, per pixel, the high colour (bit set) or the low colour.
struct pattern {
    uint8 data[8];
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x1,
    B_FOLLOW_RIGHT = 0x2,
    B_FOLLOW_LEFT_RIGHT = B_FOLLOW_LEFT | B_FOLLOW_RIGHT,
    B_FOLLOW_H_CENTER = 0x4,
    B_FOLLOW_TOP = 0x10,
    B_FOLLOW_BOTTOM = 0x20,
    B_FOLLOW_TOP_BOTTOM = B_FOLLOW_TOP | B_FOLLOW_BOTTOM,
    B_FOLLOW_V_CENTER = 0x40,
    B_FOLLOW_ALL = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
    B_FOLLOW_ALL_SIDES = B_FOLLOW_ALL,
};

enum : uint32 {
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x08000000,
    B_NAVIGABLE = 0x02000000,
    B_FRAME_EVENTS = 0x01000000,
};

enum window_type : int32 {
    B_TITLED_WINDOW = 1,
    B_DOCUMENT_WINDOW = 3,
    B_MODAL_WINDOW = 25,
    B_BORDERED_WINDOW = 20,
};

enum : uint32 {
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_ZOOMABLE = 0x00000008,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};
