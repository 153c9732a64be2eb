// Which form of the batch loops runs.

#include "WideLoops.h"

#include <atomic>

namespace pattern_loops {

std::atomic<int> wideLoopsState(-1);

namespace {

bool ProcessorHasAvx2()
{
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace

// The first answer is kept, unless a test has chosen meanwhile.
int AskWhichLoops()
{
    int state = ProcessorHasAvx2() ? 1 : 0;
    int unknown = -1;
    if (!wideLoopsState.compare_exchange_strong(unknown, state, std::memory_order_relaxed))
        return unknown;
    return state;
}

void AllowWideLoops(bool allow)
{
    wideLoopsState.store(allow && ProcessorHasAvx2() ? 1 : 0, std::memory_order_relaxed);
}

} // namespace pattern_loops
