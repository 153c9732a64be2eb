#include "ThreadWake.h"

#include <Errors.h>
#include <OS.h>
#include <platform/ThreadHold.h>

#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace {

// The kernel may end a sleep up to its timer slack late, and ends the sleeps of several
// threads together where their slack overlaps. A twentieth of the sleep is slack enough to
// let the drawing thread's and the cycler's wake-ups meet without changing either pace much;
// never below the kernel's usual 50 us, never above 2 ms.
const long kLeastSlackNs = 50000;
const long kMostSlackNs = 2000000;

thread_local long tSlackNs = -1;

// Bit 0: spawned threads are held. The bits above count the changes, so that a held thread
// that looked at the word just before a change does not sleep through it.
std::atomic<uint32_t> gHold { 0 };
const uint32_t kHeld = 1;
const uint32_t kHoldChange = 2;

void FutexWakeAll(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps, without end or timer, for as long as spawned threads are held and no one waits
// for this one.
void WaitWhileHeld(const platform::ThreadWake& wake)
{
    for (;;) {
        uint32_t hold = gHold.load(std::memory_order_acquire);
        if ((hold & kHeld) == 0 || wake.set.load(std::memory_order_acquire) != 0)
            return;
        // Returns at once when the word has changed since it was read.
        syscall(SYS_futex, &gHold, FUTEX_WAIT_PRIVATE, hold, nullptr, nullptr, 0);
    }
}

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

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t)
        && std::atomic<uint32_t>::is_always_lock_free,
    "a futex word is a plain 32-bit word");

bool platform::SleepUnlessWoken(ThreadWake& wake, const timespec* deadline)
{
    while (wake.set.load(std::memory_order_acquire) == 0) {
        // Sleeps only while the word is still 0; a wake-up set in between returns at once.
        long result = syscall(SYS_futex, &wake.set, FUTEX_WAIT_BITSET_PRIVATE, 0, deadline,
            nullptr, FUTEX_BITSET_MATCH_ANY);
        if (result != 0 && errno == ETIMEDOUT)
            return false;
        // Woken, interrupted by a signal handler, or the word changed: look again.
    }
    return true;
}

void platform::SetWake(ThreadWake& wake)
{
    wake.set.store(1, std::memory_order_release);
    FutexWakeAll(wake.set);
    // A held thread sleeps on the hold's word: it is woken to see that it is waited for.
    if ((gHold.fetch_add(kHoldChange, std::memory_order_acq_rel) & kHeld) != 0)
        FutexWakeAll(gHold);
}

void platform::HoldSpawnedThreads(bool hold)
{
    uint32_t current = gHold.load(std::memory_order_relaxed);
    for (;;) {
        if (((current & kHeld) != 0) == hold)
            return;
        uint32_t wanted = ((current + kHoldChange) & ~kHeld) | (hold ? kHeld : 0);
        if (gHold.compare_exchange_weak(current, wanted, std::memory_order_acq_rel))
            break;
    }
    if (!hold)
        FutexWakeAll(gHold);
}

extern "C" status_t snooze(bigtime_t microseconds)
{
    platform::ThreadWake* wake = platform::CurrentThreadWake();
    if (wake != nullptr)
        WaitWhileHeld(*wake);
    if (microseconds <= 0)
        return B_OK;
    FitTimerSlack(microseconds);

    if (wake == nullptr) {
        SleepWhole(microseconds);
        return B_OK;
    }
    // Far beyond any real pause (some 140 years), a sleep lasts until the thread is waited
    // for.
    const bigtime_t kLongest = bigtime_t(1) << 52;
    if (microseconds >= kLongest)
        return platform::SleepUnlessWoken(*wake, nullptr) ? B_INTERRUPTED : B_OK;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(microseconds / 1000000);
    deadline.tv_nsec += static_cast<long>(microseconds % 1000000) * 1000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec++;
        deadline.tv_nsec -= 1000000000;
    }
    return platform::SleepUnlessWoken(*wake, &deadline) ? B_INTERRUPTED : B_OK;
}
