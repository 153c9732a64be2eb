// A private colormap of 256 writable cells on an X window of 8-bit PseudoColor, installed
// while we draw and given back after: either the palette's own colours, stored again at each
// palette step so that every pixel on screen takes its new colour without being drawn again,
// or a fixed cube of colours and ramp of greys (PixelFormat::Colormap) for ARGB pictures.
//
// The root window never gets our colormap as its own: a process killed outright cannot give
// its colormap back, and the root would be left with none for the rest of the session. On the
// root ours is only installed; when the server frees it with our connection, it installs the
// default colormap again by itself. UI thread only.
#pragma once

#include <GraphicsDefs.h>

#include "x11/XWindowFacts.h"

namespace platform {

class XColormap {
public:
    enum class Cells { kPalette, kCube };
    XColormap(const XWindowInfo& info, Cells cells);
    // The window (someone else's, perhaps) gets its own colormap back, if its owner has not
    // freed it, or the window, meanwhile.
    ~XColormap();
    XColormap(const XColormap&) = delete;
    XColormap& operator=(const XColormap&) = delete;

    // The palette's colours into the cells, index by index.
    void Store(const rgb_color palette[256]);
    // Instead of the destructor, at the process's end: the window would be left without a
    // colormap once the server frees ours.
    void LeaveToProcessEnd();

private:
    const XWindowInfo info_;
    unsigned long colormap_ = 0;
};

} // namespace platform
