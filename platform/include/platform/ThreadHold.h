// Holding the threads that spawn_thread started while what they work for cannot be seen.
// A held thread stops in its next snooze (snooze(0) included) and sleeps there without
// waking until it is let go, then sleeps what it asked for and goes on where it stood. A
// thread that someone waits for (wait_for_thread) is never held, so that it can end.
#pragma once

namespace platform {

// Any thread. Holding twice is holding once; letting go lets go of every held thread.
void HoldSpawnedThreads(bool hold);

} // namespace platform
