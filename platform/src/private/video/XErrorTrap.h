// X errors about the foreign windows that screens draw into. Such a window can be destroyed
// by its owner at any moment, and from then on every request that names it fails, which
// Xlib's default handler answers by ending the process. The handler installed here takes the
// errors that name a watched window and remembers them. It also takes, without a word, every
// BadWindow or BadDrawable about a window that the connection did not make: someone else's
// window may go at any moment, and SDL asks about windows around ours (a moved window's
// parent) that can be gone before the answer, or never set, when its question about a
// destroyed window failed. Every other error goes on to the handler that was there before,
// which shows it as it always did.
#pragma once

namespace platform {

// Starts watching `window` (an X window id), putting the handler in place. Call it while
// SDL's video is held, before the first request that names the window, on the thread that
// makes the requests.
void WatchXWindow(unsigned long window);

// Stops watching, once per WatchXWindow. Only after every request that named the window has
// been answered (XSync), or a late error would reach the handler before.
void ForgetXWindow(unsigned long window);

// Whether an X error has named the window since it was first watched.
bool XWindowFailed(unsigned long window);

} // namespace platform
