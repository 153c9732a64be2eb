#include "video/DisplayFormat.h"

#include "video/XSideConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

namespace {

const char* VisualClassName(int visualClass)
{
    switch (visualClass) {
    case StaticGray:
        return "StaticGray";
    case GrayScale:
        return "GrayScale";
    case StaticColor:
        return "StaticColor";
    case PseudoColor:
        return "PseudoColor";
    case TrueColor:
        return "TrueColor";
    case DirectColor:
        return "DirectColor";
    default:
        return "unknown";
    }
}

// The default visual of the X display SDL works on, asked on the backend's own connection
// (the window may not have been made): "the X display ":1" is 8 bits deep with a PseudoColor
// visual", or empty where that cannot be told.
std::string XVisual()
{
    Display* display = XSideConnection();
    if (display == nullptr)
        return "";
    int screen = DefaultScreen(display);
    std::string described = "the X display \"" + std::string(DisplayString(display)) + "\" is "
        + std::to_string(DefaultDepth(display, screen)) + " bits deep with a "
        + VisualClassName(DefaultVisual(display, screen)->c_class) + " visual";
    return described;
}

} // namespace

std::string WithDisplayFormat(SDL_Window* window, const std::string& failure)
{
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (window != nullptr)
        format = SDL_GetWindowPixelFormat(window);
    // SDL draws into 15, 16, 24 and 30-bit direct colour; an indexed visual, a smaller
    // depth, or one it has no format for at all (X's PseudoColor) it cannot use.
    if (format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_INDEXED(format)
        && SDL_BITSPERPIXEL(format) >= 15)
        return failure;
    std::string display = XVisual();
    if (display.empty() && format != SDL_PIXELFORMAT_UNKNOWN)
        display = "the display's windows are " + std::to_string(SDL_BITSPERPIXEL(format)) + "-bit "
            + SDL_GetPixelFormatName(format);
    if (display.empty())
        return failure;
    return display + ", which cannot be drawn into here (" + failure + ")";
}

} // namespace platform
