/*
 * Defines snooze so that it logs the pause and succeeds without sleeping.
 */
#include "SnoozeRecorder.h"

#include <OS.h>

namespace snooze_recorder {
std::vector<bigtime_t> calls;
std::function<void()> onCall;
} // namespace snooze_recorder

extern "C" status_t snooze(bigtime_t microseconds)
{
    // Recorded before the hook runs, so a hook reading calls.size() counts this pause too.
    snooze_recorder::calls.push_back(microseconds);
    if (snooze_recorder::onCall)
        snooze_recorder::onCall();
    return B_OK;
}
