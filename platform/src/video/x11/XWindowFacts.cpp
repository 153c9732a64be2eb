#include "x11/XWindowFacts.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info)
{
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(wm.info.x11.display, wm.info.x11.window, &attributes) == 0)
        return false;
    info->display = wm.info.x11.display;
    info->window = wm.info.x11.window;
    info->visual = attributes.visual;
    info->visualClass = attributes.visual->c_class;
    info->depth = attributes.depth;
    info->colormapSize = attributes.visual->map_entries;
    info->colormap = attributes.colormap;
    info->isRoot = attributes.root == wm.info.x11.window;
    info->masks[0] = attributes.visual->red_mask;
    info->masks[1] = attributes.visual->green_mask;
    info->masks[2] = attributes.visual->blue_mask;
    return true;
}

namespace {

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void RunIgnoringXErrors(Display* display, const std::function<void()>& requests)
{
    // Errors of earlier requests still go to the handler in place.
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreXError);
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool IsEightBitColormap(const XWindowInfo& info)
{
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
    if (ImageByteOrder(info.display) != LSBFirst || (bitsPerPixel != 16 && bitsPerPixel != 32))
        return 0;
    return bitsPerPixel / 8;
}

} // namespace platform
