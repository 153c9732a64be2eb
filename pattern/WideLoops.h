// The batch forms' loops of plain arithmetic, compiled twice: for the processor's baseline
// (SSE2, two doubles a step) and for AVX2 (four), chosen once by what the processor has.
// Additions, multiplications, divisions, square roots and conversions are exactly rounded,
// so each lane of either form gives the bits of the scalar operation, in the same order; no
// form contracts into fused multiply-adds (the engine is built with -ffp-contract=off).
// floor has one exact value too: the AVX2 form rounds four values down in one instruction,
// the baseline form (which has no such instruction) works each out with the compiler's own
// exact sequence, and both give the same bits.
//
// A batch form hands its loops to RunLoops as a function marked PATTERN_LOOPS, which is
// inlined into both forms and so compiled for each. The library calls inside stay the same
// calls.
#pragma once

#include <atomic>

namespace pattern_loops {

// Which form RunLoops takes: 1 the AVX2 form, 0 the baseline one, -1 not asked yet. Read
// inline, since every batch form asks it several times a batch.
extern std::atomic<int> wideLoopsState;
int AskWhichLoops();

// Whether RunLoops takes the AVX2 form: the processor's answer, unless a test chose.
inline bool WideLoopsInUse()
{
    int state = wideLoopsState.load(std::memory_order_relaxed);
    return (state < 0 ? AskWhichLoops() : state) != 0;
}
// Makes RunLoops take the baseline form (false) or the processor's choice (true), so that
// tests can compare the two.
void AllowWideLoops(bool allow);

// Marks a function of loops that RunLoops runs: it is inlined into both forms.
#define PATTERN_LOOPS [[gnu::always_inline]] inline

template<auto Loops, typename... Arguments>
void RunBaselineLoops(Arguments... arguments)
{
    Loops(arguments...);
}

#if defined(__x86_64__)
template<auto Loops, typename... Arguments>
__attribute__((target("avx2"))) void RunWideLoops(Arguments... arguments)
{
    Loops(arguments...);
}
#endif

// Runs Loops(arguments...) in the form this processor takes. The arguments are passed by
// value, so that in the loops they are values of their own that no store can change.
template<auto Loops, typename... Arguments>
inline void RunLoops(Arguments... arguments)
{
#if defined(__x86_64__)
    if (WideLoopsInUse()) {
        RunWideLoops<Loops>(arguments...);
        return;
    }
#endif
    RunBaselineLoops<Loops>(arguments...);
}

} // namespace pattern_loops
