// The X backend's own connection to the display, for what is asked before SDL has a window
// whose connection could be used (SDL names its connection only through a window): the
// visual that windows are to be made with, whether a foreign window exists before SDL is
// handed it, what the display is when no window could be made. Opened once, just before SDL
// opens its own, and closed when SDL's video ends; it reads no events, so it costs the
// server one idle client. Null off X. UI thread only: no connection is shared by threads.
#pragma once

struct _XDisplay;

namespace platform {

_XDisplay* XSideConnection();

} // namespace platform
