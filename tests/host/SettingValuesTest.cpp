// Settings far outside the panel's ranges, as a damaged store or another host may hand them
// over, through both of the add-on's interfaces (loaded as the whirlpane command loads it): the
// saver starts and runs on a real window of a private Xvfb, waits between pictures as long
// as it was told, stops within its normal time, and gives the values back as it was given
// them.

#include "Addon.h"
#include "XServer.h"

#include <Application.h>
#include <DirectWindow.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>
#include <platform/Presenters.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

testing::Environment* const gXServer
    = testing::AddGlobalTestEnvironment(new display_test::XServerEnvironment);

struct Settings12 {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

// The module sleeps long pauses in 10 ms ticks that each look for a stop: a stop that takes
// this long is hanging.
constexpr auto kStopBound = 2s;

struct Row {
    std::string what;
    Settings12 values;
};

// Each field at each odd value with the other two at their defaults, then all three at
// either end at once. The drawing gap only begins once a picture is finished, so its rows
// draw at speed 11 (no pause after a ring): the run reaches the gap.
std::vector<Row> OddRows()
{
    const int32 odd[] = { INT32_MIN, -1, 0, 11, 50, INT32_MAX };
    const struct {
        const char* name;
        int32 Settings12::*field;
    } fields[] = {
        { "cycle_speed", &Settings12::cycle_speed },
        { "drawing_gap", &Settings12::drawing_gap },
        { "drawing_speed", &Settings12::drawing_speed },
    };
    std::vector<Row> rows;
    for (const auto& field : fields) {
        for (int32 value : odd) {
            Settings12 values { 5, 5, 5 };
            if (field.field == &Settings12::drawing_gap)
                values.drawing_speed = 11;
            values.*field.field = value;
            rows.push_back({ std::string(field.name) + " " + std::to_string(value), values });
        }
    }
    rows.push_back({ "all lowest", { INT32_MIN, INT32_MIN, INT32_MIN } });
    rows.push_back({ "all highest", { INT32_MAX, INT32_MAX, INT32_MAX } });
    return rows;
}

// What the saver's screen has done so far, seen from a presentation that passes everything
// on to a real window.
struct ScreenWatch {
    std::mutex lock;
    std::condition_variable changed;
    int opens = 0;
    int closes = 0;
    long palettes = 0; // since the last open
    rgb_color palette[256] {};
    const uint8* frameBuffer = nullptr;
    size_t frameSize = 0;
    int frameWidth = 0;

    template<typename Predicate>
    bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, predicate);
    }

    // Whether the drawing thread has begun: it first fills the whole buffer with 128, the
    // last byte included, over the zeros a new screen opens with, and then draws rings of
    // other values. Either shows: a picture drawn whole before the first look may have put
    // a 0 into the last byte again. Read while the screen is open only.
    bool Drawn()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (frameBuffer == nullptr)
            return false;
        if (Pixel(frameSize - 1) != 0)
            return true;
        for (size_t offset = 0; offset < frameSize; offset++)
            if (Pixel(offset) != 0 && Pixel(offset) != 128)
                return true;
        return false;
    }

    // Whether the first picture has reached all four corners, which its last rings draw:
    // until then they keep the 128 of the fill, which the first picture's half never uses.
    bool FirstPictureDrawn()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (frameBuffer == nullptr)
            return false;
        const size_t lastRow = frameSize - frameWidth;
        for (size_t corner : { size_t(0), size_t(frameWidth - 1), lastRow, frameSize - 1 })
            if (Pixel(corner) == 128)
                return false;
        return true;
    }

    // Whether the upper palette half has begun to cycle (until then it stays black).
    bool UpperHalfCycles()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 128; i < 256; i++)
            if (palette[i].red != 0 || palette[i].green != 0 || palette[i].blue != 0)
                return true;
        return false;
    }

private:
    // The drawing thread writes the buffer meanwhile. Called with the lock held.
    uint8 Pixel(size_t offset)
    {
        uint8& pixel = const_cast<uint8&>(frameBuffer[offset]);
        return std::atomic_ref<uint8>(pixel).load(std::memory_order_relaxed);
    }
};

class WatchedWindow : public platform::ScreenPresenter {
public:
    explicit WatchedWindow(ScreenWatch* watch)
        : window_(platform::MakeWindowPresenter())
        , watch_(watch)
    {
    }

    status_t Open(const char* title, const uint8* frameBuffer, int width, int height) override
    {
        status_t status = window_->Open(title, frameBuffer, width, height);
        std::lock_guard<std::mutex> guard(watch_->lock);
        if (status == B_OK) {
            watch_->opens++;
            watch_->palettes = 0;
            std::fill(std::begin(watch_->palette), std::end(watch_->palette), rgb_color {});
            watch_->frameBuffer = frameBuffer;
            watch_->frameSize = static_cast<size_t>(width) * height;
            watch_->frameWidth = width;
        }
        watch_->changed.notify_all();
        return status;
    }
    void Show() override { window_->Show(); }
    void PaletteChanged(const rgb_color palette[256]) override
    {
        window_->PaletteChanged(palette);
        std::lock_guard<std::mutex> guard(watch_->lock);
        watch_->palettes++;
        std::copy(palette, palette + 256, watch_->palette);
        watch_->changed.notify_all();
    }
    void Close() override
    {
        {
            std::lock_guard<std::mutex> guard(watch_->lock);
            watch_->frameBuffer = nullptr;
        }
        window_->Close();
        std::lock_guard<std::mutex> guard(watch_->lock);
        watch_->closes++;
        watch_->changed.notify_all();
    }

private:
    std::unique_ptr<platform::ScreenPresenter> window_;
    ScreenWatch* watch_;
};

class SettingValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(LoadAddon(WHIRLPANE_ADDON_PATH, &addon_, &error)) << error;
        platform::SetScreenPresenterFactory([this] { return std::make_unique<WatchedWindow>(&watch_); });
    }
    void TearDown() override { platform::SetScreenPresenterFactory(nullptr); }

    // After a start: the screen opened, the colours cycle and the picture is being drawn;
    // then a moment of running.
    void ExpectRunning(int run)
    {
        if (!watch_.WaitUntil([&] { return watch_.opens == run && watch_.palettes > 0; })) {
            ADD_FAILURE() << "the saver's screen did not open, or no colours came";
            return;
        }
        EXPECT_TRUE(Eventually([&] { return watch_.Drawn(); }, 10s))
            << "the drawing thread did not begin";
        std::this_thread::sleep_for(100ms);
    }

    // Drawn with no pause after a ring, the first picture is soon finished, and then the
    // gap: one of 0 or less starts the next picture, and with it the upper palette half, at
    // once; a longer one holds both back.
    void ExpectGapKept(const Settings12& values, Clock::time_point started)
    {
        if (values.drawing_speed < 10)
            return; // it pauses after every ring: the first picture takes seconds, or days
        // The picture was finished after the last look that saw it unfinished, and after
        // the saver started.
        Clock::time_point unfinished = started;
        if (!Eventually([&] { return watch_.FirstPictureDrawn(); }, 30s, &unfinished)) {
            ADD_FAILURE() << "the first picture was not finished";
            return;
        }
        if (values.drawing_gap <= 0) {
            EXPECT_TRUE(Eventually([&] { return watch_.UpperHalfCycles(); }, 5s))
                << "no next picture after a gap of " << values.drawing_gap;
        } else {
            std::this_thread::sleep_for(300ms);
            const bool began = watch_.UpperHalfCycles();
            // A next picture seen now began less than this long after the first one ended.
            const auto atMost = Clock::now() - unfinished;
            if (began && atMost >= std::chrono::seconds(values.drawing_gap)) {
                // This thread was held up past the gap (a loaded machine): nothing to tell.
                std::fprintf(stderr, "looked up to %.1f s after the first picture ended: too "
                    "late to tell a gap of %d s\n", std::chrono::duration<double>(atMost).count(),
                    static_cast<int>(values.drawing_gap));
            } else {
                EXPECT_FALSE(began) << "the next picture began before a gap of "
                                    << values.drawing_gap << " s";
            }
        }
    }

    // Whether the condition holds within the timeout; `lastFalse`, if given, is when the
    // last look that found it false began.
    static bool Eventually(const std::function<bool()>& condition,
        std::chrono::milliseconds timeout, Clock::time_point* lastFalse = nullptr)
    {
        auto end = Clock::now() + timeout;
        for (;;) {
            auto look = Clock::now();
            if (condition())
                return true;
            if (lastFalse != nullptr)
                *lastFalse = look;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    // Runs `stop` and checks it returned within the bound and the screen was closed. A stop
    // that never returns ends the program with the row's name rather than at CTest's timeout.
    void ExpectStopsInTime(int run, const std::string& what, const std::function<void()>& stop)
    {
        std::promise<void> stopped;
        std::thread watchdog([&what, done = stopped.get_future()] {
            if (done.wait_for(30s) == std::future_status::timeout) {
                std::fprintf(stderr, "%s: the saver did not stop in 30 s\n", what.c_str());
                std::_Exit(1);
            }
        });
        auto start = Clock::now();
        stop();
        auto took = Clock::now() - start;
        stopped.set_value();
        watchdog.join();
        EXPECT_LT(took, kStopBound) << "the stop took "
                                    << std::chrono::duration<double>(took).count() << " s";
        EXPECT_TRUE(watch_.WaitUntil([&] { return watch_.closes == run; }, 5s))
            << "the screen was not closed";
    }

    Addon addon_;
    ScreenWatch watch_;
};

TEST_F(SettingValuesTest, OddValuesInTheBlanketBlockRunAndStopInTime)
{
    // The host's block, adopted in place: it outlives every saver started with it.
    Settings12 block;
    int run = 0;
    for (const Row& row : OddRows()) {
        SCOPED_TRACE(row.what);
        run++;
        block = row.values;
        addon_.initialize(&block, 12);
        const auto started = Clock::now();
        addon_.startSaving(nullptr);
        ExpectRunning(run);
        ExpectGapKept(row.values, started);
        ExpectStopsInTime(run, row.what, addon_.stopSaving);

        void* kept = nullptr;
        int32 size = 0;
        addon_.cleanup(&kept, &size);
        EXPECT_EQ(kept, &block) << "the host's block itself stays the record";
        EXPECT_EQ(size, 12);
        EXPECT_EQ(block.cycle_speed, row.values.cycle_speed);
        EXPECT_EQ(block.drawing_gap, row.values.drawing_gap);
        EXPECT_EQ(block.drawing_speed, row.values.drawing_speed);
    }
    addon_.initialize(nullptr, 0);
    void* kept = nullptr;
    int32 size = 0;
    addon_.cleanup(&kept, &size);
    std::free(kept);
}

TEST_F(SettingValuesTest, OddValuesInTheArchiveRunAndStopInTime)
{
    BApplication app("application/x-vnd.test-host");
    BDirectWindow* window = new BDirectWindow(BRect(0, 0, 639, 479), "host", B_TITLED_WINDOW, 0);
    BView* view = new BView(window->Bounds(), "saver view", B_FOLLOW_ALL, B_WILL_DRAW);
    window->AddChild(view);
    window->SetFullScreen(true);

    int run = 0;
    for (const Row& row : OddRows()) {
        SCOPED_TRACE(row.what);
        run++;
        BMessage archive;
        archive.AddInt32("CycleSpeed", row.values.cycle_speed);
        archive.AddInt32("DrawingGap", row.values.drawing_gap);
        archive.AddInt32("DrawingSpeed", row.values.drawing_speed);
        BScreenSaver* saver = addon_.instantiate(&archive, 0);
        const auto started = Clock::now();
        EXPECT_EQ(saver->StartSaver(view, false), B_OK);
        saver->Draw(view, 0);
        ExpectRunning(run);
        ExpectGapKept(row.values, started);
        ExpectStopsInTime(run, row.what, [saver] { saver->StopSaver(); });

        BMessage state;
        EXPECT_EQ(saver->SaveState(&state), B_OK);
        int32 values[3] = { 0, 0, 0 };
        EXPECT_EQ(state.FindInt32("CycleSpeed", &values[0]), B_OK);
        EXPECT_EQ(state.FindInt32("DrawingGap", &values[1]), B_OK);
        EXPECT_EQ(state.FindInt32("DrawingSpeed", &values[2]), B_OK);
        EXPECT_EQ(values[0], row.values.cycle_speed);
        EXPECT_EQ(values[1], row.values.drawing_gap);
        EXPECT_EQ(values[2], row.values.drawing_speed);
        delete saver;
    }
    window->PostMessage(B_QUIT_REQUESTED);
}

} // namespace
