// Which form of the batch loops runs.

#include "WideLoops.h"

#include <atomic>

namespace pattern_loops {

namespace {

std::atomic<bool> allowed(true);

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

bool WideLoopsInUse()
{
    return allowed.load(std::memory_order_relaxed) && ProcessorHasAvx2();
}

void AllowWideLoops(bool allow)
{
    allowed.store(allow, std::memory_order_relaxed);
}

} // namespace pattern_loops
