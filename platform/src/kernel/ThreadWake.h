// How snooze and wait_for_thread meet: each spawned thread has a wake-up that a waiter sets.
#pragma once

#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>

namespace platform {

struct ThreadWake {
    std::mutex lock;
    std::condition_variable changed;
    bool set = false; // a thread waits for this one: it sleeps no more
};

// The calling thread's wake-up, or nullptr for a thread that spawn_thread did not start.
ThreadWake* CurrentThreadWake();

} // namespace platform
