// The palette cycler, the drawing thread and the saver instance, running for real against a
// BWindowScreen whose presentation records every palette it is handed.

#include "PaletteLogPresenter.h"
#include "Settings.h"
#include "ThreadCalls.h"
#include "ThreadsInspector.h"

#include <AppDefs.h>
#include <WindowScreen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const int kPixels = 640 * 480;

class WorkersTest : public testing::Test {
protected:
    void SetUp() override
    {
        record_ = defaults;
        put_settings_in_force(&record_);
        log_ = InstallPaletteLogPresenter();
        thread_calls::ClearWaits();
    }
    void TearDown() override
    {
        if (screen_ != nullptr)
            screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        platform::SetScreenPresenterFactory(nullptr);
        put_settings_in_force(nullptr);
    }

    BWindowScreen* OpenScreen()
    {
        status_t status = B_ERROR;
        screen_ = new BWindowScreen("test screen", B_8_BIT_640x480, &status);
        EXPECT_EQ(status, B_OK);
        // An upper-half index that no picture of the lower half leaves behind.
        if (log_->frameBuffer != nullptr)
            std::memset(const_cast<uint8*>(log_->frameBuffer), 200, kPixels);
        return screen_;
    }

    // The frame as it is now. The drawing thread writes it meanwhile; like the display, the
    // test reads each byte whole.
    std::vector<uint8> Frame()
    {
        std::vector<uint8> copy(kPixels);
        uint8* bits = const_cast<uint8*>(log_->frameBuffer);
        for (int i = 0; i < kPixels; i++)
            copy[i] = std::atomic_ref<uint8>(bits[i]).load(std::memory_order_relaxed);
        return copy;
    }

    int CountIndex(uint8 index)
    {
        std::vector<uint8> frame = Frame();
        return static_cast<int>(std::count(frame.begin(), frame.end(), index));
    }

    bool AnyInUpperHalf()
    {
        std::vector<uint8> frame = Frame();
        return std::any_of(frame.begin(), frame.end(), [](uint8 v) { return v >= 128; });
    }

    // Waits until the whole frame lies in the lower palette half: filled, then drawn over.
    bool WaitForFirstPicture(std::chrono::milliseconds timeout = 10s)
    {
        return Eventually([&] { return !AnyInUpperHalf(); }, timeout);
    }

    template<typename Predicate>
    bool Eventually(Predicate predicate, std::chrono::milliseconds timeout = 5s)
    {
        auto deadline = Clock::now() + timeout;
        while (!predicate()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    Settings record_;
    std::shared_ptr<PresenterLog> log_;
    BWindowScreen* screen_ = nullptr;
};

bool Black(const rgb_color& c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

// Each half is a symmetric ramp rotated by the step's phase: black at the phase.
void ExpectRampAtPhase(const PresenterLog::Palette& palette, int base, int phase)
{
    for (int k = 0; k < 64; k++) {
        ASSERT_TRUE(SameColor(palette[base + (phase + k) % 128], palette[base + (phase + 127 - k) % 128]))
            << "phase " << phase << " k " << k;
    }
    ASSERT_TRUE(Black(palette[base + phase % 128]));
}

TEST_F(WorkersTest, CyclerStartsBlackRotatesAndLeavesTheUpperHalfUntilTold)
{
    record_.cycle_speed = 11; // no pause
    CycleThread cycler(OpenScreen());
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() >= 300; }));
    std::vector<PresenterLog::Palette> before;
    {
        std::lock_guard<std::mutex> guard(log_->lock);
        before = log_->palettes;
    }
    // Steps 0..15: the whole lower half black. Step 16: the peak leaves black.
    for (int step = 0; step < 16; step++)
        for (int i = 0; i < 128; i++)
            ASSERT_TRUE(Black(before[step][i])) << step << " " << i;
    EXPECT_FALSE(std::all_of(before[16].begin(), before[16].begin() + 128, Black));

    for (size_t step = 0; step < before.size(); step++) {
        ExpectRampAtPhase(before[step], 0, step % 128);
        // Between two ramp rebuilds the half moves one entry towards higher indices.
        if (step % 16 != 0) {
            for (int i = 0; i < 128; i++)
                ASSERT_TRUE(SameColor(before[step][(i + 1) % 128], before[step - 1][i]));
        }
        // The upper half is never written: entry 128 stays 0, 0, 0 with alpha 0.
        for (int i = 128; i < 256; i++)
            ASSERT_TRUE(Black(before[step][i]) && before[step][i].alpha == 0) << step << " " << i;
    }

    ThreadsInspector::SetCycleSecondHalf(cycler, true);
    size_t told = log_->PaletteCount();
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() >= told + 400; }));
    std::lock_guard<std::mutex> guard(log_->lock);
    bool upperLit = false;
    for (size_t step = told + 1; step < log_->palettes.size(); step++) {
        ExpectRampAtPhase(log_->palettes[step], 128, step % 128);
        upperLit |= !std::all_of(log_->palettes[step].begin() + 128, log_->palettes[step].end(), Black);
    }
    // Its fade has run since the first step, so it is lit at once.
    EXPECT_TRUE(upperLit);
}

TEST_F(WorkersTest, CyclerStopsAfterThePauseWithoutAnotherStep)
{
    record_.cycle_speed = -9; // a 10 ms pause
    std::atomic<CycleThread*> stopping { nullptr };
    log_->onPalette = [&](size_t number) {
        // The sixth step clears the flag; the cycler then pauses and ends.
        if (number == 5) {
            CycleThread* cycler;
            while ((cycler = stopping.load()) == nullptr)
                std::this_thread::yield();
            ThreadsInspector::SetRunning(*cycler, false);
        }
    };
    BWindowScreen* screen = OpenScreen();
    CycleThread* cycler = new CycleThread(screen);
    stopping = cycler;
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() >= 6; }));
    delete cycler;
    EXPECT_EQ(log_->PaletteCount(), 6u);
    auto waits = thread_calls::Waits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].exitValue, 0);
}

TEST_F(WorkersTest, HugeCyclePauseStillAnswersAStop)
{
    // 500 x (11 + 2^31) microseconds is about twelve days.
    record_.cycle_speed = std::numeric_limits<int32>::min();
    CycleThread* cycler = new CycleThread(OpenScreen());
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() >= 1; }));
    auto start = Clock::now();
    delete cycler;
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(log_->PaletteCount(), 1u);
}

TEST_F(WorkersTest, FirstPictureInTheLowerHalfThenTheGapThenTheUpperHalf)
{
    record_.drawing_speed = 11;
    record_.drawing_gap = 10;
    record_.cycle_speed = 10;
    CycleThread cycler(OpenScreen());
    {
        DrawThread drawer(screen_, &cycler);
        ASSERT_TRUE(WaitForFirstPicture());
        // During the gap the upper half is not cycling yet.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(ThreadsInspector::CyclesSecondHalf(cycler));
        // Lowering the gap below what has been slept already ends it at once.
        write_setting(&record_, &Settings::drawing_gap, 0);
        EXPECT_TRUE(Eventually([&] { return ThreadsInspector::CyclesSecondHalf(cycler); }, 1s));
        // The second picture goes into the upper half.
        EXPECT_TRUE(Eventually([&] { return AnyInUpperHalf(); }));
        write_setting(&record_, &Settings::drawing_gap, 1000);
    }
    auto waits = thread_calls::Waits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].exitValue, 0);
}

// How many times a thread of this process has given up the processor to sleep; -1 once it
// has ended.
long VoluntarySwitches(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/status", static_cast<int>(thread));
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return -1;
    long count = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr)
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &count) == 1)
            break;
    std::fclose(file);
    return count;
}

TEST_F(WorkersTest, AFiveSecondGapIsOneSleep)
{
    record_.drawing_speed = 11;
    record_.drawing_gap = 5;
    record_.cycle_speed = 10;
    CycleThread cycler(OpenScreen());
    auto start = Clock::now();
    DrawThread drawer(screen_, &cycler);
    ASSERT_TRUE(WaitForFirstPicture());
    pid_t thread = thread_calls::LastSeeder(); // the drawing thread seeds as it starts
    long before = VoluntarySwitches(thread);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(Eventually([&] { return ThreadsInspector::CyclesSecondHalf(cycler); }, 10s));
    long after = VoluntarySwitches(thread);
    EXPECT_GE(Clock::now() - start, 5s);
    // Its sleep, and one more at most: a change elsewhere in the process may wake it once.
    EXPECT_LE(after - before, 2);
}

// The gap is read afresh whenever the settings change: a new length counts from the gap's
// beginning, and one already slept ends the gap at once.
TEST_F(WorkersTest, TheGapFollowsItsSettingWhileItLasts)
{
    const int32 kUnchanged = std::numeric_limits<int32>::min();
    struct Case {
        const char* what;
        int32 gap;
        int32 changedTo;
        std::chrono::milliseconds atLeast; // from the drawing thread's start to the next picture
        std::chrono::milliseconds before;
    };
    const Case cases[] = {
        { "none", 0, kUnchanged, 0ms, 2000ms },
        { "none below zero", -3, kUnchanged, 0ms, 2000ms },
        { "one second", 1, kUnchanged, 1000ms, 3000ms },
        { "lowered to one second", 1000, 1, 1000ms, 3000ms },
        { "raised to two seconds", 1, 2, 2000ms, 4000ms },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_.drawing_speed = 11;
        record_.drawing_gap = c.gap;
        record_.cycle_speed = 10;
        {
            CycleThread cycler(OpenScreen());
            auto start = Clock::now();
            DrawThread drawer(screen_, &cycler);
            if (c.changedTo != kUnchanged) {
                ASSERT_TRUE(WaitForFirstPicture());
                std::this_thread::sleep_for(100ms);
                write_setting(&record_, &Settings::drawing_gap, c.changedTo);
            }
            ASSERT_TRUE(Eventually([&] { return ThreadsInspector::CyclesSecondHalf(cycler); }, 10s));
            auto took = Clock::now() - start;
            EXPECT_GE(took, c.atLeast);
            EXPECT_LT(took, c.before);
        }
        screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        screen_ = nullptr;
    }
}

TEST_F(WorkersTest, StopDuringTheFirstPicture)
{
    record_.drawing_speed = 1; // 18 ms a ring: the first picture takes seconds
    record_.cycle_speed = 10;
    CycleThread cycler(OpenScreen());
    auto* drawer = new DrawThread(screen_, &cycler);
    // Filled with 128 all over, and the first rings drawn over it.
    ASSERT_TRUE(Eventually([&] { return CountIndex(200) == 0 && CountIndex(128) < kPixels - 1000; }));
    auto start = Clock::now();
    delete drawer;
    // Within a ring and its pause (generously bounded: the machine may be busy).
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_GT(CountIndex(128), 0) << "the picture was not finished";
    // The flag is still set once, as the loop ends.
    EXPECT_TRUE(ThreadsInspector::CyclesSecondHalf(cycler));
    auto waits = thread_calls::Waits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].exitValue, 0);
}

TEST_F(WorkersTest, StopBeforeTheFirstPicture)
{
    record_.cycle_speed = 10;
    CycleThread cycler(OpenScreen());
    std::memset(const_cast<uint8*>(log_->frameBuffer), 7, kPixels); // no drawing thread yet
    thread_calls::HoldSrand();
    auto* drawer = new DrawThread(screen_, &cycler);
    thread_calls::WaitUntilSeeding();
    ThreadsInspector::SetRunning(*drawer, false);
    thread_calls::ReleaseSrand();
    delete drawer;
    // The screen was filled with 128 and nothing drawn over it; the flag was never set.
    EXPECT_EQ(CountIndex(128), kPixels);
    EXPECT_FALSE(ThreadsInspector::CyclesSecondHalf(cycler));
}

TEST_F(WorkersTest, HugeGapStillAnswersAStopAtOnce)
{
    record_.drawing_speed = 11;
    record_.drawing_gap = std::numeric_limits<int32>::max(); // 100 x gap needs 64 bits
    record_.cycle_speed = 10;
    CycleThread cycler(OpenScreen());
    auto* drawer = new DrawThread(screen_, &cycler);
    ASSERT_TRUE(WaitForFirstPicture());
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ThreadsInspector::CyclesSecondHalf(cycler)) << "the gap ended early";
    auto start = Clock::now();
    delete drawer;
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(WorkersTest, SaverStartsAndStopsInOrder)
{
    long error = -1;
    auto* saver = new ScreenSaver(1, &error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() >= 3; }));
    EXPECT_EQ(log_->title, "saver screen");
    std::vector<std::string> started = log_->Events();
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[0], "open");
    EXPECT_EQ(started[1], "show");

    thread_id drawer = ThreadsInspector::Id(*ThreadsInspector::Drawer(*saver));
    thread_id cycler = ThreadsInspector::Id(*ThreadsInspector::Cycler(*saver));
    delete saver;

    // The drawing thread is joined first, then the cycler, and only then the screen closes.
    auto waits = thread_calls::Waits();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].thread, drawer);
    EXPECT_EQ(waits[1].thread, cycler);
    EXPECT_EQ(waits[0].exitValue, 0);
    EXPECT_EQ(waits[1].exitValue, 0);
    ASSERT_TRUE(log_->WaitUntil([&] { return !log_->events.empty() && log_->events.back() == "close"; }));
    size_t palettes = log_->PaletteCount();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log_->PaletteCount(), palettes) << "a palette after the screen closed";
}

TEST_F(WorkersTest, SaverDestroyedAtOnceNeverCyclesTheUpperHalf)
{
    long error = -1;
    auto* saver = new ScreenSaver(1, &error);
    ASSERT_EQ(error, 0);
    delete saver;
    std::lock_guard<std::mutex> guard(log_->lock);
    for (const auto& palette : log_->palettes)
        for (int i = 128; i < 256; i++)
            ASSERT_TRUE(Black(palette[i]));
}

TEST_F(WorkersTest, RefusedDisplayStartsNothing)
{
    struct Case {
        const char* what;
        unsigned long space;
        status_t presenterAnswer;
        bool otherHolder;
    };
    const Case cases[] = {
        { "the presentation cannot open", 1, B_ERROR, false },
        { "space 2", 2, B_OK, false },
        { "another screen holds the display", 1, B_OK, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_ = InstallPaletteLogPresenter();
        log_->openStatus = c.presenterAnswer;
        if (c.otherHolder)
            OpenScreen();
        thread_calls::ClearWaits();
        std::vector<std::string> eventsBefore = log_->Events();

        long error = 0;
        auto* saver = new ScreenSaver(c.space, &error);
        EXPECT_NE(error, 0);
        EXPECT_EQ(ThreadsInspector::Screen(*saver), nullptr);
        EXPECT_EQ(ThreadsInspector::Drawer(*saver), nullptr);
        EXPECT_EQ(ThreadsInspector::Cycler(*saver), nullptr);
        std::vector<std::string> eventsAfterStart = log_->Events();
        delete saver;
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(log_->PaletteCount(), 0u);
        EXPECT_TRUE(thread_calls::Waits().empty()) << "no thread was started or joined";
        EXPECT_EQ(log_->Events(), eventsAfterStart) << "destroying it posted nothing";
        // Nothing stays open: the display can be taken again.
        if (c.otherHolder) {
            screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
            screen_ = nullptr;
        }
        log_->openStatus = B_OK;
        long again = -1;
        auto* second = new ScreenSaver(1, &again);
        EXPECT_EQ(again, 0);
        delete second;
    }
}

} // namespace
