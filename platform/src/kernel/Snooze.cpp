#include "ThreadWake.h"

#include <Errors.h>
#include <OS.h>

#include <sys/prctl.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

// The kernel may end a sleep up to its timer slack late, and ends the sleeps of several
// threads together where their slack overlaps. A twentieth of the sleep is slack enough to
// let the drawing thread's and the cycler's wake-ups meet without changing either pace much;
// never below the kernel's usual 50 us, never above 2 ms.
const long kLeastSlackNs = 50000;
const long kMostSlackNs = 2000000;

thread_local long tSlackNs = -1;

void FitTimerSlack(bigtime_t microseconds)
{
    long wanted = kMostSlackNs;
    if (microseconds < kMostSlackNs / 1000 * 20)
        wanted = static_cast<long>(microseconds) * 1000 / 20;
    if (wanted < kLeastSlackNs)
        wanted = kLeastSlackNs;
    // One system call only when the slack changes: a worker's pauses are mostly alike.
    if (wanted != tSlackNs && prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(wanted)) == 0)
        tSlackNs = wanted;
}

void SleepWhole(bigtime_t microseconds)
{
    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(microseconds / 1000000);
    remaining.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    // A signal handler may interrupt the sleep; go on sleeping for what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}

} // namespace

extern "C" status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    FitTimerSlack(microseconds);

    platform::ThreadWake* wake = platform::CurrentThreadWake();
    if (wake == nullptr) {
        SleepWhole(microseconds);
        return B_OK;
    }
    // Far beyond any real pause (some 146 years), the deadline would overflow: such a sleep
    // lasts until the thread is waited for.
    const bigtime_t kLongest = bigtime_t(1) << 62;
    auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(wake->lock);
    if (microseconds >= kLongest / 1000) {
        wake->changed.wait(lock, [&] { return wake->set; });
        return B_INTERRUPTED;
    }
    auto deadline = start + std::chrono::microseconds(microseconds);
    return wake->changed.wait_until(lock, deadline, [&] { return wake->set; }) ? B_INTERRUPTED
                                                                                : B_OK;
}
