// The end of the connection to the X server: the server went away, or it closed the
// connection. Xlib then calls its I/O error handler, whose default prints two cryptic lines
// and calls exit() on whichever thread noticed, which runs the process's destructors while
// the module's threads still draw and the UI thread is inside SDL.
//
// Nothing of the display can be shut down properly once its connection is gone. SDL 2.26
// sets no I/O error handler of its own, and it cannot be driven on a dead connection:
// destroying, showing or hiding a window waits in XIfEvent for an event that never comes
// (after reading window attributes that the failed request left unset), and ending its video
// closes a second connection of its own, which Xlib's default exit handler for that
// connection (XSetIOErrorExitHandler is per connection, and SDL does not hand that one out)
// ends with exit() all the same. So the handler put in place here says in one line on stderr
// which display was lost, and ends the process at once with status 1, without destructors.
// That the saver's threads are not joined loses nothing: they draw into our own memory only.
// Hosts write their settings through a temporary file and a rename, so that an end at any
// moment leaves the stored settings as they were, or whole.
#pragma once

namespace platform {

// Puts the handler in place, once for the whole process: it covers every X connection the
// process opens, SDL's and our own. Call it before the first connection opens.
void CatchXConnectionLoss();

} // namespace platform
