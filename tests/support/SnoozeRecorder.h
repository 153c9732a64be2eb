// Replaces the platform's snooze for the whole test program: it records each requested
// pause instead of sleeping, and can run a hook (for instance to clear a running flag). The
// hook runs on the sleeping thread.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <mutex>
#include <vector>

namespace snooze_recorder {

extern std::mutex lock;
extern std::vector<bigtime_t> calls;
extern std::function<void(bigtime_t)> onCall;

inline void Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
    onCall = nullptr;
}

inline std::vector<bigtime_t> Calls()
{
    std::lock_guard<std::mutex> guard(lock);
    return calls;
}

} // namespace snooze_recorder
