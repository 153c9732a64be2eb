// The pause between a worker's steps: which sleeps it asks for, and how a stop or a shorter
// length cuts it short.

#include "Pause.h"
#include "SnoozeRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Twelve days in microseconds, 1,036,800,000,000; the LL keeps the product from overflowing a
// 32-bit int. At 10000 per tick that is over a hundred million sleeps, so in practice only the
// stop ends that case.
const bigtime_t kDays = 12LL * 24 * 3600 * 1000000;

TEST(PauseTest, OneSleepUpToTheLongestThenTicksUntilAStopOrTheEnd)
{
    struct Case {
        const char* what;
        bigtime_t length;
        bool runningAtStart;
        size_t stopAtTick; // the flag is cleared during this sleep (1-based); 0: never
        bigtime_t lengthAfterThirdTick; // 0: unchanged
        std::vector<bigtime_t> sleeps;
    };
    // Up to 20000 a single sleep is expected, whatever the flag says; 20001 already splits into
    // 10000, 10000 and 1. After three ticks 30000 has been slept: a new length of 35000 leaves one
    // sleep of 5000, while 20000 is already passed and adds none.
    const Case cases[] = {
        { "zero", 0, true, 0, 0, { 0 } },
        { "negative", -4000, true, 0, 0, { -4000 } },
        { "the slowest ring", 18000, true, 0, 0, { 18000 } },
        { "the longest whole pause", 20000, true, 0, 0, { 20000 } },
        { "whole even when stopped", 20000, false, 0, 0, { 20000 } },
        { "one over", 20001, true, 0, 0, { 10000, 10000, 1 } },
        { "ticks sum to the length", 45000, true, 0, 0, { 10000, 10000, 10000, 10000, 5000 } },
        { "stopped before the first tick", 50000, false, 0, 0, {} },
        { "stopped during the third tick", kDays, true, 3, 0, { 10000, 10000, 10000 } },
        { "lowered below what was slept", 5000000, true, 0, 20000, { 10000, 10000, 10000 } },
        { "lowered to a part tick", 5000000, true, 0, 35000, { 10000, 10000, 10000, 5000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snooze_recorder::Reset();
        bool running = c.runningAtStart;
        bigtime_t length = c.length;
        snooze_recorder::onCall = [&](bigtime_t) {
            // The count includes the sleep in progress, so it starts at 1 and a stopAtTick of 0
            // never matches.
            size_t ticks = snooze_recorder::calls.size();
            if (ticks == c.stopAtTick)
                running = false;
            if (ticks == 3 && c.lengthAfterThirdTick != 0)
                length = c.lengthAfterThirdTick;
        };
        // The length is passed as a callable so that a change made by the hook can take effect
        // between ticks.
        PauseWhileRunning(running, [&] { return length; });
        EXPECT_EQ(snooze_recorder::Calls(), c.sleeps);
    }
    // The last hook holds references to locals of a finished iteration, so it must not run in a
    // later test.
    snooze_recorder::Reset();
}

} // namespace
