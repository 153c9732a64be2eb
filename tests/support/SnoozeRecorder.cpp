/*
 * Logs each requested pause under the lock, then runs the test's hook, if set, and returns at
 * once.
 */
#include "SnoozeRecorder.h"

#include <OS.h>

namespace snooze_recorder {
std::mutex lock;
std::vector<bigtime_t> calls;
std::function<void(bigtime_t)> onCall;
} // namespace snooze_recorder

extern "C" status_t snooze(bigtime_t microseconds)
{
    std::function<void(bigtime_t)> hook;
    {
        std::lock_guard<std::mutex> guard(snooze_recorder::lock);
        snooze_recorder::calls.push_back(microseconds);
        // Copied here but called after the lock is released, so the hook can itself use Calls or
        // Reset without deadlock.
        hook = snooze_recorder::onCall;
    }
    if (hook)
        hook(microseconds);
    return B_OK;
}
