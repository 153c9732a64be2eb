// What the video kit needs to know of the X window behind an SDL window, read once when a
// target is made for it. UI thread only.
#pragma once

#include <SDL.h>

struct _XDisplay;

namespace platform {

struct XWindowInfo {
    _XDisplay* display = nullptr; // SDL's connection
    unsigned long window = 0;
    void* visual = nullptr;       // Visual*
    int visualClass = 0;          // PseudoColor, TrueColor ...
    int depth = 0;
    int colormapSize = 0;
    unsigned long colormap = 0;   // the window's own when we came
    bool isRoot = false;          // the screen's root window itself
    unsigned long masks[3] = {};  // red, green, blue (direct colour)
};

// False where the window is not an X window, or its attributes cannot be read.
bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info);

// Whether the window's pixels are palette cells that we can own all 256 of: 8-bit
// PseudoColor.
bool IsEightBitColormap(const XWindowInfo& info);

// Whether the window's pixels are their colours, channel by channel: TrueColor, or
// DirectColor, which SDL prefers and gives a colormap of straight ramps.
bool IsDirectColour(const XWindowInfo& info);

// The bytes of each of the window's pixels where they are 16 or 32-bit words in this
// machine's byte order, as the conversions into direct colour write them; 0 otherwise.
int WordPixelBytes(const XWindowInfo& info);

} // namespace platform
