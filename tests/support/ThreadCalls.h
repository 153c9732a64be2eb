// Watches two calls of the test program: wait_for_thread (which threads were joined, in what
// order, with what result) and srand (which a test can hold, to act before a drawing thread
// goes on). Both forward to the real functions.
#pragma once

#include <OS.h>

#include <sys/types.h>

#include <mutex>
#include <vector>

namespace thread_calls {

struct Wait {
    thread_id thread;
    status_t exitValue;
    int sequence; // position among all recorded events
};

std::vector<Wait> Waits();
void ClearWaits();

// A number that orders events recorded by a test alongside the waits.
int NextSequence();

// While held, srand blocks its caller until ReleaseSrand; WaitUntilSeeding waits for a caller.
void HoldSrand();
void WaitUntilSeeding();
void ReleaseSrand();

// The kernel's id of the thread that called srand last (a drawing thread seeds once, as it
// starts), or 0 before any did.
pid_t LastSeeder();

} // namespace thread_calls
