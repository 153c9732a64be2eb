// How long the palette cycler pauses after each step. snooze records each request here
// instead of sleeping, so a test sees the exact durations; what a thread asks for in one
// pause may come in any number of pieces. (The drawing thread's gap is one sleep until the
// settings change, not a snooze: WorkersTest runs it for real.)

#include "PaletteLogPresenter.h"
#include "Settings.h"
#include "SnoozeRecorder.h"
#include "ThreadsInspector.h"

#include <AppDefs.h>
#include <WindowScreen.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;

class PausesTest : public testing::Test {
protected:
    void SetUp() override
    {
        snooze_recorder::Reset();
        record_ = defaults;
        put_settings_in_force(&record_);
        log_ = InstallPaletteLogPresenter();
        status_t status = B_ERROR;
        screen_ = new BWindowScreen("test screen", B_8_BIT_640x480, &status);
        ASSERT_EQ(status, B_OK);
    }
    void TearDown() override
    {
        screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        platform::SetScreenPresenterFactory(nullptr);
        put_settings_in_force(nullptr);
        snooze_recorder::Reset();
    }

    Settings record_;
    std::shared_ptr<PresenterLog> log_;
    BWindowScreen* screen_ = nullptr;
};

// Runs a cycler for `steps` palette steps and returns the time it asked to sleep after each
// step but the last (whose pause a stop may cut short). `atStep` runs on the cycler's thread
// as it hands over the palette of that step.
std::vector<bigtime_t> CyclePauses(std::shared_ptr<PresenterLog> log, BWindowScreen* screen,
    size_t steps, std::function<void(size_t)> atStep = nullptr)
{
    std::vector<size_t> marks; // snooze calls made before each palette
    std::atomic<CycleThread*> running { nullptr };
    const size_t before = log->PaletteCount();
    log->onPalette = [&](size_t total) {
        size_t number = total - before;
        marks.push_back(snooze_recorder::Calls().size());
        if (atStep)
            atStep(number);
        if (number + 1 == steps) {
            CycleThread* cycler;
            while ((cycler = running.load()) == nullptr)
                std::this_thread::yield();
            ThreadsInspector::SetRunning(*cycler, false);
        }
    };
    auto* cycler = new CycleThread(screen);
    running = cycler;
    EXPECT_TRUE(log->WaitUntil([&] { return log->palettes.size() >= before + steps; }));
    delete cycler;
    log->onPalette = nullptr;

    std::vector<bigtime_t> calls = snooze_recorder::Calls();
    std::vector<bigtime_t> pauses;
    for (size_t step = 0; step + 1 < marks.size(); step++) {
        bigtime_t asked = 0;
        for (size_t i = marks[step]; i < marks[step + 1]; i++)
            asked += calls[i] > 0 ? calls[i] : 0; // zero or less does not sleep
        pauses.push_back(asked);
    }
    return pauses;
}

TEST_F(PausesTest, CyclerPausesFiveHundredMicrosecondsPerSpeedBelowEleven)
{
    struct Case {
        int32 speed;
        bigtime_t pause;
    };
    // Pauses longer than a tick may come in pieces; the lowest case asks for 5000 ticks.
    const Case cases[] = {
        { -100000, 500 * 100011 },
        { -20, 15500 },
        { -1, 6000 },
        { 0, 5500 },
        { 5, 3000 },
        { 10, 500 },
        { 11, 0 },
        { 12, 0 },
        { std::numeric_limits<int32>::max(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        snooze_recorder::Reset();
        record_.cycle_speed = c.speed;
        std::vector<bigtime_t> pauses = CyclePauses(log_, screen_, 4);
        ASSERT_EQ(pauses.size(), 3u);
        for (bigtime_t pause : pauses)
            EXPECT_EQ(pause, c.pause);
    }
}

TEST_F(PausesTest, CyclerReadsTheSpeedAtEveryStep)
{
    record_.cycle_speed = 0;
    std::vector<bigtime_t> pauses = CyclePauses(log_, screen_, 4, [&](size_t step) {
        if (step == 1)
            write_setting(settings_in_force(), &Settings::cycle_speed, 10);
    });
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_EQ(pauses[0], 5500);
    EXPECT_EQ(pauses[1], 500);
    EXPECT_EQ(pauses[2], 500);
}

} // namespace
