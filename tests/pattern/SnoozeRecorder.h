// Replaces the platform's snooze for the whole test program: it records each requested
// pause instead of sleeping, and can run a hook (for instance to clear a running flag).
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <vector>

namespace snooze_recorder {

extern std::vector<bigtime_t> calls;
extern std::function<void()> onCall;

inline void Reset()
{
    calls.clear();
    onCall = nullptr;
}

} // namespace snooze_recorder
