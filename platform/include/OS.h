// Kernel services: sleeping (and, with the animation engine, threads and the clock).
#pragma once

#include <SupportDefs.h>

// Suspends the calling thread for the given number of microseconds. A duration of zero or
// less returns at once. Always B_OK.
extern "C" status_t snooze(bigtime_t microseconds);
