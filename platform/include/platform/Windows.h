// The host's side of the platform's windows. Part of the platform's interface for hosts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BWindow;

namespace platform {

// Called on the UI thread when the user closes a window (its close button). The window is
// not closed by this: the host decides, and closes it outside the handler.
void SetWindowCloseHandler(std::function<void(BWindow*)> handler);

// Whether the window is shown in a real window on a display (false for a hidden window, or
// where there is no display).
bool IsWindowOnScreen(BWindow* window);

// Why the window is not on a display after Show (no display, or SDL refused the window), or
// empty.
std::string WindowError(BWindow* window);

// The window's backing store as 32-bit 0xAARRGGBB pixels, rows `width` apart: what it shows.
bool ReadWindowPixels(BWindow* window, std::vector<uint32_t>* pixels, int* width, int* height);

} // namespace platform
