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

// Resizing modes: for each edge of a view, which edge of its parent it keeps its distance to
// (the parent's left, right or centre horizontally; top, bottom or centre vertically), one
// rule a nibble: top edge, left edge, bottom edge, right edge.
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x0202,
    B_FOLLOW_RIGHT = 0x0404,
    B_FOLLOW_LEFT_RIGHT = 0x0204,
    B_FOLLOW_H_CENTER = 0x0505,
    B_FOLLOW_TOP = 0x1010,
    B_FOLLOW_BOTTOM = 0x3030,
    B_FOLLOW_TOP_BOTTOM = 0x1030,
    B_FOLLOW_V_CENTER = 0x5050,
    B_FOLLOW_ALL = 0x1234,
    B_FOLLOW_ALL_SIDES = B_FOLLOW_ALL,
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000,
    B_NAVIGABLE = 0x02000000,
};

// Keys as views receive them in KeyDown: the character, or one of these.
enum : uint8 {
    B_HOME = 0x01,
    B_END = 0x04,
    B_BACKSPACE = 0x08,
    B_TAB = 0x09,
    B_ENTER = 0x0a,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_ESCAPE = 0x1b,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_SPACE = 0x20,
    B_DELETE = 0x7f,
};

// Modifier keys. On Linux the Control key gives B_CONTROL_KEY and Alt gives B_COMMAND_KEY;
// the views take either for their shortcuts.
enum : uint32 {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_OPTION_KEY = 0x00000040,
};

// Mouse buttons.
enum : uint32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Where the pointer went, for MouseMoved.
enum : uint32 {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW = 1,
    B_EXITED_VIEW = 2,
    B_OUTSIDE_VIEW = 3,
};

// The modifier keys held at the input event being handled (on the UI thread) or at the
// latest one.
uint32 modifiers();

// The system's colours: the grey of panels and windows, the text drawn on them, and the mark
// of the view that has the keyboard focus.
enum color_which : int32 {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_KEYBOARD_NAVIGATION_COLOR = 7,
    B_PANEL_TEXT_COLOR = 10,
};

rgb_color ui_color(color_which which);
rgb_color keyboard_navigation_color();

enum window_type : int32 {
    B_TITLED_WINDOW = 1,
    B_DOCUMENT_WINDOW = 3,
    B_MODAL_WINDOW = 25,
    B_BORDERED_WINDOW = 20,
};

enum : uint32 {
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_ZOOMABLE = 0x00000008,
    // Escape closes the window, as its close button does.
    B_CLOSE_ON_ESCAPE = 0x00400000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};
