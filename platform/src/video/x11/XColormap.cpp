/*
 * Makes, fills and gives back the private colormap. The constructor stores the cube at once, but
 * leaves palette cells undefined until the first Store. The destructor and LeaveToProcessEnd both
 * hand the window its former colormap, and only the destructor frees ours. All of them use the
 * display in info_, which must still be open.
 */
#include "x11/XColormap.h"

#include "video/PixelFormat.h"
#include "video/XErrorTrap.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

namespace platform {

namespace {

XColor Cell(int index, uint8 red, uint8 green, uint8 blue)
{
    XColor cell {};
    // With AllocAll each cell is ours, so the index is itself the pixel value.
    cell.pixel = static_cast<unsigned long>(index);
    // 8 bits to X's 16, so that 255 is full intensity.
    cell.red = static_cast<unsigned short>(red * 257);
    cell.green = static_cast<unsigned short>(green * 257);
    cell.blue = static_cast<unsigned short>(blue * 257);
    cell.flags = DoRed | DoGreen | DoBlue;
    return cell;
}

} // namespace

XColormap::XColormap(const XWindowInfo& info, Cells cells)
    : info_(info)
{
    Display* display = info_.display;
    colormap_ = XCreateColormap(display, info_.window, static_cast<Visual*>(info_.visual),
        AllocAll);
    // Stored before the window takes the colormap, so that the cube is there from the start.
    if (cells == Cells::kCube) {
        XColor colours[256];
        for (int i = 0; i < 256; i++) {
            uint8 red, green, blue;
            PixelFormat::CubeCell(i, &red, &green, &blue);
            colours[i] = Cell(i, red, green, blue);
        }
        XStoreColors(display, colormap_, colours, 256);
    }
    if (!info_.isRoot)
        XSetWindowColormap(display, info_.window, colormap_);
    // Without a window manager nobody else would; with one, it does so again on focus.
    XInstallColormap(display, colormap_);
}

XColormap::~XColormap()
{
    Display* display = info_.display;
    RunIgnoringXErrors(display, [&] {
        if (!info_.isRoot)
            XSetWindowColormap(display, info_.window, info_.colormap);
        // Only after the window has its own back: freeing a colormap still set on a window leaves
        // that window with none.
        XUninstallColormap(display, colormap_);
        XFreeColormap(display, colormap_);
    });
}

void XColormap::Store(const rgb_color palette[256])
{
    XColor cells[256];
    for (int i = 0; i < 256; i++)
        cells[i] = Cell(i, palette[i].red, palette[i].green, palette[i].blue);
    XStoreColors(info_.display, colormap_, cells, 256);
    // XStoreColors only queues the request; unflushed, the palette step could wait in Xlib's
    // buffer.
    XFlush(info_.display);
}

void XColormap::LeaveToProcessEnd()
{
    if (info_.isRoot)
        return;
    Display* display = info_.display;
    RunIgnoringXErrors(
        display, [&] { XSetWindowColormap(display, info_.window, info_.colormap); });
}

} // namespace platform
