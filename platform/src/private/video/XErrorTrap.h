// The process's one X error handler, beside the connection-loss handler (XConnectionLoss.h).
// Xlib's default handler ends the process at the first error, and a saver meets errors it
// must outlive:
// - Foreign windows that screens draw into, which their owner can destroy at any moment:
//   from then on every request that names one fails. Errors that name a watched window are
//   taken and remembered.
//   Every BadWindow or BadDrawable about a window that the connection did not make is taken
//   too, without a word: someone else's window may go at any moment, and SDL asks about
//   windows around ours (a moved window's parent) that can be gone before the answer, or
//   never set, when its question about a destroyed window failed.
// - Requests whose failure is an answer: giving back what a window's owner may have freed
//   meanwhile (its colormap, the window itself), or attaching shared memory that a server on
//   another machine cannot reach. Every error they cause is taken and counted.
// Every other error goes on to the handler that was there before, which shows it as it
// always did.
//
// The handler is put in place again at every use: SDL sets a handler of its own whenever its
// video starts, which hands on to the one before, and puts that one back when its video
// stops, taking ours out.
#pragma once

#include <functional>

struct _XDisplay;

namespace platform {

// Starts watching `window` (an X window id), putting the handler in place. Call it before
// the first request that names the window, on the thread that makes the requests.
void WatchXWindow(unsigned long window);

// Stops watching, once per WatchXWindow. Only after every request that named the window has
// been answered (XSync), or a late error would reach the handler before.
void ForgetXWindow(unsigned long window);

// Whether an X error has named the window since it was first watched.
bool XWindowFailed(unsigned long window);

// Runs `requests` on `display` and waits for their answers, taking every X error they cause:
// true when none failed. Errors of earlier requests go where they would have gone.
bool RunCatchingXErrors(_XDisplay* display, const std::function<void()>& requests);

// The same where failure changes nothing.
void RunIgnoringXErrors(_XDisplay* display, const std::function<void()>& requests);

} // namespace platform
