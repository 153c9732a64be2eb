// The host's side of the platform's windows. Part of the platform's interface for hosts.
#pragma once

#include <Rect.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BView;
class BWindow;

namespace platform {

// Called on the UI thread when the user closes a window (its close button). The window is
// not closed by this: the host decides, and closes it outside the handler.
void SetWindowCloseHandler(std::function<void(BWindow*)> handler);

// Called on the UI thread, with the window locked, each time the user has let go of a mouse
// button or a key in a window: the moment a control that was moved holds its new value.
// Controls that send no messages are read here.
void SetInputEndedHandler(std::function<void(BWindow*)> handler);

// Asks tiling window managers (i3) to float the window, as they float a dialog, rather than
// make it a tile: on X it is a dialog in the window manager's terms. Before Show.
void FloatAsDialog(BWindow* window);

// A window of the X display's own inside the view's window, over the view's area, for
// another program to draw into (an XScreenSaver hack's --window-id). It follows the view
// when the window is resized, takes no input (clicks on it reach the view's window), and
// goes with the window. Call after Show, with the window locked. Answers its X window id, or 0 where the window is
// not shown on an X11 display, with the reason in `error`.
unsigned long EmbedXWindow(BView* view, std::string* error);

// Draws width x height 0xAARRGGBB pixels (rows `width` apart, alpha ignored) into the view,
// scaled to fill `destination` (the view's coordinates), clipped to what the view may draw
// on. From a view's Draw, or wherever the view may draw.
void DrawPixels(BView* view, BRect destination, const uint32_t* pixels, int width, int height);
// The same for width x height palette indices, each shown in its entry of `colours`
// (0xffRRGGBB): scaled through the palette straight into the window's backing store.
void DrawIndexedPixels(BView* view, BRect destination, const uint8_t* indices, int width,
    int height, const uint32_t colours[256]);

// One window of a kind (such as "settings") per user on an X display: a later process
// raises the window of the first instead of showing a second one.
enum class WindowClaim {
    kOurs,          // this process shows the window; PublishClaimedWindow once it is shown
    kRaisedOther,   // another process's window was raised instead
    kHeldElsewhere, // another process holds the kind but showed no window within 5 s
    kNoClaim,       // no X display to claim it on: show the window all the same
};
// Before the window is shown. The claim goes when the process ends, however it ends.
WindowClaim ClaimWindowKind(const std::string& kind);
// Names the window that later claimants raise. After Show.
void PublishClaimedWindow(BWindow* window);
// Gives the claim up, for a window that is closing.
void ReleaseWindowClaim();

// Whether the window is shown in a real window on a display (false for a hidden window, or
// where there is no display).
bool IsWindowOnScreen(BWindow* window);

// Why the window is not on a display after Show (no display, or SDL refused the window), or
// empty.
std::string WindowError(BWindow* window);

// The window's backing store as 32-bit 0xAARRGGBB pixels, rows `width` apart: what it shows.
bool ReadWindowPixels(BWindow* window, std::vector<uint32_t>* pixels, int* width, int* height);

} // namespace platform
