// What the soak tests share: the add-on loaded as a host loads it, the saver's screens in real
// windows (counted on their way through), the settings and waits that change from round to
// round, and the loop that runs the rounds and watches the process meanwhile: its threads,
// its open files, its memory, and how long each stop takes.
#pragma once

#include "Addon.h"

#include <ScreenSaver.h>
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

class BMessage;
class BView;

namespace soak {

// The add-on and its entry points, loaded as the whirlpane command loads it; a failure to
// load is the test's.
struct LoadedAddon : Addon {
    LoadedAddon();
};

// Installs, for as long as it lives, the presentation of the saver's screens in real SDL
// windows, by the platform's own presenters, and counts the screens opened and closed
// through them and the palettes they were handed. Screens are shown in a window of their own
// unless the host asks for the whole display.
class CountedScreens {
public:
    CountedScreens();
    ~CountedScreens();

    // For the screens opened from now on: the platform's full-screen presenter, or its window
    // presenter.
    void UseFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }

    int Opened() const { return opened_; }
    int Closed() const { return closed_; }
    long Palettes() const { return palettes_; }

private:
    std::atomic<bool> fullScreen_ { false };
    std::atomic<int> opened_ { 0 };
    std::atomic<int> closed_ { 0 };
    std::atomic<long> palettes_ { 0 };
};

// The 12-byte record: what a host keeps, and what the archive's three keys hold.
struct Values {
    int32 cycleSpeed;
    int32 drawingGap;
    int32 drawingSpeed;
};

// The values as a class-based host archives them, and back.
void Archive(const Values& values, BMessage* archive);
Values FromArchive(const BMessage& archive);
void ExpectValues(const Values& got, const Values& expected);

// What one round does differently: the settings, and how long the saver (or the panel) is
// left before it is stopped.
struct RoundPlan {
    Values values;
    std::chrono::milliseconds wait;
};

// Drawing speed 11 draws a picture at once, and a gap of 0 starts the next one straight away;
// waits from 0 to a few tens of ms, and now and then one long enough for the first picture
// (kLongWait), make the stops land before anything is drawn, within a picture and in the gap
// after it. `panelRanges` keeps the values within what the panel's sliders offer.
RoundPlan PlanRound(int round, bool panelRanges = false);
inline constexpr std::chrono::milliseconds kLongWait { 400 };

// The number of rounds: `asked`, unless WHIRLPANE_SOAK_ROUNDS says otherwise (the
// ThreadSanitizer build asks for fewer).
int Rounds(int asked);

// The process as the kernel and the C library see it.
struct ProcessGauge {
    int threads = 0;        // entries of /proc/self/task
    int files = 0;          // entries of /proc/self/fd
    long residentKiB = 0;   // from /proc/self/statm
    size_t heapBytes = 0;   // allocated and not freed, by mallinfo2

    static ProcessGauge Now();
};

// Runs the rounds and checks the process afterwards: after the first round (a warm-up, in
// which the libraries settle) no more threads nor open files at the end; and, where no
// sanitizer keeps freed memory aside, the heap and the resident memory at the end within
// kHeapMargin and kResidentMargin of what they were after round kMemoryRound. A stop that
// takes longer than kLongestStop fails its round; a watched step that does not return within
// kHang ends the process with a message naming it, rather than leaving the test to CTest's
// timeout.
class SoakLoop {
public:
    static constexpr std::chrono::seconds kLongestStop { 2 };
    static constexpr std::chrono::seconds kHang { 30 };
    static constexpr int kMemoryRound = 50;
    static constexpr size_t kHeapMargin = 128 * 1024;
    static constexpr long kResidentMargin = 16 * 1024; // KiB

    explicit SoakLoop(int rounds);
    ~SoakLoop();

    // Calls round(index) for each round, which calls Stop for its stop; the first round with
    // a failure ends the loop.
    void Run(const std::function<void(int round)>& round);

    // A step that must not hang (a start, a window shown), watched but not timed.
    void Watched(const char* what, const std::function<void()>& step);
    // The stop itself: watched, and timed.
    void Stop(const char* what, const std::function<void()>& stop);

    int Rounds() const { return rounds_; }

private:
    class Watchdog;

    int rounds_;
    int current_ = 0;
    std::chrono::steady_clock::duration longestStop_ {};
    int longestStopRound_ = -1;
    std::string longestStopWhat_;
    Watchdog* watchdog_;
};

} // namespace soak
