// The platform's event loop and its UI thread. Part of the platform's interface for hosts.
//
// One thread, the UI thread, makes every SDL call of the process: it creates and destroys the
// screen's window, presents its frames and reads the input. Code on other threads hands its
// work to it and waits (RunOnUIThread).
//
// Which thread that is:
// - A host that calls RunEventLoop before anything opens a window makes its own thread the
//   UI thread for as long as the loop runs. Hosts do this on their main thread and start the
//   saver from `started`, or from any other thread once the loop runs.
// - Otherwise the first piece of work starts an internal UI thread, which then serves the
//   process until it exits. A host that never runs the loop (a test, a Blanket-style host
//   calling from any thread) therefore needs to do nothing. A RunEventLoop called after that
//   runs `started` and then just waits for QuitEventLoop; the internal thread keeps serving.
// When a host's loop returns with no window open, the role is given up and the next piece of
// work starts the internal thread. If a window is still open then, the role stays with the
// host's thread: work from other threads waits until the loop runs again, so close the screen
// on that thread (or run the loop again) before anything else waits for it.
#pragma once

#include <functional>

namespace platform {

// Runs the event loop on the calling thread until QuitEventLoop is called (see above for the
// case where another thread is the UI thread). `started`, if given, is called on the calling
// thread once the loop is ready to serve work.
void RunEventLoop(const std::function<void()>& started = nullptr);

// Makes the running RunEventLoop return, or the next one if none runs now. Any thread.
void QuitEventLoop();

// Called on the UI thread whenever the user touches a screen's window: a key, a click, a
// wheel turn, a mouse move of more than a few pixels, or closing the window. A saver stops on
// this. The handler may close screens and quit the loop; it must not wait for other threads
// that are themselves waiting for the UI thread. A null handler removes it.
void SetUserInputHandler(std::function<void()> handler);

// Called on the UI thread when a screen can no longer be shown because its window went away
// under it (a foreign window destroyed by its owner, see MakeForeignWindowPresenter). The
// screen has stopped drawing; the host should stop the saver and close it. As for the input
// handler, the call comes after the event has been handled, outside every window's code; the
// same rules hold. A null handler removes it.
void SetScreenLostHandler(std::function<void()> handler);

// Runs `work` on the UI thread and returns when it is done. On the UI thread it runs at once.
void RunOnUIThread(const std::function<void()>& work);

// Whether the calling thread is the UI thread now.
bool IsUIThread();

// For a host about to end its process (stopped by a signal): windows and screens on the
// display that close from now on stop drawing at once and leave themselves, their images and
// the display connection to the process's end, and no window changes its state any more (full
// screen, the pointer). The kernel and the display server take all of it back then, sooner
// than it could be given back piece by piece: each request answered is a wait for the server,
// and a shared image is freed by whichever side lets it go last. Recordings are still
// finished as usual.
void LeaveDisplayToProcessEnd();

} // namespace platform
