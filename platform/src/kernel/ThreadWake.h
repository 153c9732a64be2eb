// How snooze and wait_for_thread meet: each spawned thread has a wake-up that a waiter sets.
// It is a futex word, so that a sleep costs the one system call that a plain sleep costs.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <cstdint>
#include <ctime>

namespace platform {

struct ThreadWake {
    std::atomic<uint32_t> set { 0 }; // 1 once a thread waits for this one: it sleeps no more
};

// Sleeps until `deadline` on CLOCK_MONOTONIC (null: without end) or until the wake-up is
// set; true when it was set.
bool SleepUnlessWoken(ThreadWake& wake, const timespec* deadline);

// Sets the wake-up and ends the sleep of its thread, now and from now on.
void SetWake(ThreadWake& wake);

// The calling thread's wake-up, or nullptr for a thread that spawn_thread did not start.
ThreadWake* CurrentThreadWake();

} // namespace platform
