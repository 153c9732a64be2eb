// Kernel services: threads, sleeping and the real-time clock.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 (*thread_func)(void* data);

enum : int32 {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
};

enum : status_t {
    B_NO_MORE_THREADS = -100,
};

extern "C" {

// Creates a thread that runs entry(data) once resume_thread is called; until then it waits.
// The name is visible to the system (as far as it allows: 15 bytes); a priority below
// B_NORMAL_PRIORITY runs the thread at a lower scheduling priority. Returns the new id, which
// is never used again, or a negative status when no thread can be created.
thread_id spawn_thread(thread_func entry, const char* name, int32 priority, void* data);

// Lets a spawned thread start. B_BAD_THREAD_ID for an id that names no waiting thread.
status_t resume_thread(thread_id thread);

// Waits until the thread's function has returned and stores its result in *exitValue. A
// thread that was never resumed is resumed first; a thread asleep in snooze wakes at once, and
// sleeps no more from then on, so that it sees at once whatever told it to end. For an id that names no thread, or a thread
// that has already been waited for, it returns B_BAD_THREAD_ID at once.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// Suspends the calling thread for the given number of microseconds. A duration of zero or
// less returns at once. B_OK after the whole time; B_INTERRUPTED when another thread began
// to wait for this one (with wait_for_thread) before the time was up, or had already begun.
// The sleep may run over by a small fraction of its length, so that the kernel can serve
// several wake-ups at once.
status_t snooze(bigtime_t microseconds);

// The real-time clock, in whole seconds since 1970.
uint32 real_time_clock();

}
