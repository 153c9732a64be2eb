// The pause a worker makes between its steps (the renderer after each ring, the palette
// cycler after each step, the drawing thread between pictures), cut short when another
// thread clears the worker's running flag.
#pragma once

#include "Settings.h"

#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <chrono>

// A pause up to this long is slept in one piece, so that the pauses the panel's settings give
// are each one sleep; a stop then waits at most this long.
const bigtime_t kLongestWholePause = 20000;
// A longer one, which only stored settings ask for, is slept in ticks of this length.
const bigtime_t kPauseTick = 10000;

// The flag is written by the thread that stops the worker: read it atomically.
inline bool StillRunning(const bool& running)
{
    return std::atomic_ref<bool>(const_cast<bool&>(running)).load(std::memory_order_relaxed);
}

// Sleeps length() microseconds. Up to kLongestWholePause (zero or less included) that is one
// sleep, whatever the flag. Beyond it the sleep is cut into ticks, and before each tick the
// flag and length() are looked at afresh: the pause ends within a tick of a stop, or of a
// length lowered below what has been slept already.
template<typename Length>
void PauseWhileRunning(const bool& running, Length length)
{
    bigtime_t total = length();
    if (total <= kLongestWholePause) {
        snooze(total);
        return;
    }
    for (bigtime_t slept = 0; slept < total && StillRunning(running); total = length()) {
        bigtime_t tick = total - slept < kPauseTick ? total - slept : kPauseTick;
        snooze(tick);
        slept += tick;
    }
}

// Sleeps length() microseconds in one piece, however long: the drawing gap, which lasts
// seconds. A change of the settings, or a stop (which wakes the settings' sleepers once the
// flag is clear), ends the sleep early; the flag and length() are then looked at afresh, and
// the pause ends once the flag is clear or the time slept reaches the new length. Zero or
// less is no pause at all.
template<typename Length>
void PauseUntilChange(const bool& running, Length length)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;) {
        // Read before the flag and the length, so that a change after them ends the sleep.
        uint32 seen = settings_changes();
        bigtime_t total = length();
        if (total <= 0 || !StillRunning(running))
            return;
        bigtime_t slept = std::chrono::duration_cast<std::chrono::microseconds>(
            Clock::now() - start).count();
        if (slept >= total)
            return;
        sleep_until_settings_change(seen, total - slept);
    }
}
