/*
 * Reads an X window's attributes into an XWindowInfo and sorts its pixels into kinds.
 * GetXWindowInfo has to succeed first, since the other functions judge by the struct it fills. The
 * two visual tests use the stored values alone, while WordPixelBytes also needs the display
 * connection to be open.
 */
#include "x11/XWindowFacts.h"

#include "x11/XWindowOf.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0)
        return false;
    // A snapshot: a colormap set on the window later does not show here. The visual belongs to
    // Xlib's display and is not freed by us.
    info->display = x.display;
    info->window = x.window;
    info->visual = attributes.visual;
    info->visualClass = attributes.visual->c_class;
    info->depth = attributes.depth;
    info->colormapSize = attributes.visual->map_entries;
    info->colormap = attributes.colormap;
    info->isRoot = attributes.root == x.window;
    info->masks[0] = attributes.visual->red_mask;
    info->masks[1] = attributes.visual->green_mask;
    info->masks[2] = attributes.visual->blue_mask;
    return true;
}

bool IsEightBitColormap(const XWindowInfo& info)
{
    // The class alone is not enough, as PseudoColor exists at other depths and with fewer cells.
    return info.visualClass == PseudoColor && info.depth == 8 && info.colormapSize >= 256;
}

bool IsDirectColour(const XWindowInfo& info)
{
    return info.visualClass == TrueColor || info.visualClass == DirectColor;
}

int WordPixelBytes(const XWindowInfo& info)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(info.display, &count);
    int bitsPerPixel = 0;
    for (int i = 0; i < count; i++) {
        if (formats[i].depth == info.depth)
            bitsPerPixel = formats[i].bits_per_pixel;
    }
    if (formats != nullptr)
        XFree(formats);
    // Pixels are written as little-endian words, so a server with the other byte order gets 0
    // whatever its pixel size.
    if (ImageByteOrder(info.display) != LSBFirst || (bitsPerPixel != 16 && bitsPerPixel != 32))
        return 0;
    return bitsPerPixel / 8;
}

} // namespace platform
