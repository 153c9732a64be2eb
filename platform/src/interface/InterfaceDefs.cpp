// The interface kit's constants and system colours.
#include <InterfaceDefs.h>
#include <Point.h>
#include <SupportDefs.h>

const char* B_EMPTY_STRING = "";
const BPoint B_ORIGIN(0, 0);

rgb_color ui_color(color_which which)
{
    // A colour without a case of its own gets the panel's grey through the default, so callers
    // receive an opaque colour for any value.
    switch (which) {
    case B_PANEL_TEXT_COLOR:
        return { 0, 0, 0, 255 };
    case B_KEYBOARD_NAVIGATION_COLOR:
        return keyboard_navigation_color();
    case B_PANEL_BACKGROUND_COLOR:
    default:
        return { 216, 216, 216, 255 };
    }
}

rgb_color keyboard_navigation_color()
{
    return { 0, 0, 229, 255 };
}
