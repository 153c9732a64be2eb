// Screens drawn into X windows that the test makes and owns, as XScreenSaver hands its hacks
// one (and the root window): the picture fills the window as it is resized, no window of our
// own is ever mapped, the window's input is left to its owner, and the window's destruction
// stops the screen and tells the host without taking the process down. Each test runs in a
// process of its own (CTest), with its own Xvfb.
#include "PictureCheck.h"
#include "WindowOwner.h"

#include <platform/EventLoop.h>
#include <platform/Presenters.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

platform::ScreenPresenterFactory IntoWindow(unsigned long window, bool showFrameRate = false)
{
    return [window, showFrameRate] {
        return platform::MakeForeignWindowPresenter(window, showFrameRate);
    };
}

TEST(ForeignWindowTest, FillsTheWindowKeepingTheShapeAndFollowsItsSizeButNotItsInput)
{
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    unsigned long window = owner.MakeWindow(800, 480);
    std::atomic<int> inputs { 0 };
    platform::SetUserInputHandler([&] { inputs++; });

    Screen screen(IntoWindow(window));
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);
    EXPECT_EQ(AwaitPicture(WindowName(window), 800, 480, { 80, 0, 1 }, kFirst), "")
        << "wider than 4:3";

    const struct {
        int width;
        int height;
        Layout layout;
    } sizes[] = {
        { 640, 600, { 0, 60, 1 } },   // taller than 4:3
        { 1280, 960, { 0, 0, 2 } },   // doubled
        { 1280, 1000, { 0, 20, 2 } }, // doubled, taller
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        owner.Resize(window, size.width, size.height);
        EXPECT_EQ(
            AwaitPicture(WindowName(window), size.width, size.height, size.layout, kFirst), "");
    }

    // Keys, clicks and moves over the window are its owner's to judge.
    RunCommand("xdotool mousemove 300 300 sleep 0.1 mousemove 500 500 click 1 key space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(inputs, 0);
    platform::SetUserInputHandler(nullptr);

    // Closing leaves the window to its owner as it was: mapped, no longer drawn into.
    screen.Quit();
    EXPECT_TRUE(owner.IsMapped(window));
    EXPECT_FALSE(VideoInUse());
}

TEST(ForeignWindowTest, TheRootWindowIsFilledAndNoWindowOfOurOwnIsEverMapped)
{
    // Every window mapped on the screen while the saver runs, its own probes included.
    WindowOwner watcher;
    ASSERT_TRUE(watcher.Connected());
    watcher.WatchMaps();

    {
        Screen screen(IntoWindow(0)); // 0: the root window
        ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
        ShowPicture(screen, kFirst);
        EXPECT_EQ(AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kFirst), "");
        screen->SetColorList(const_cast<rgb_color*>(kSecond.entries), 0, 255);
        EXPECT_EQ(AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kSecond), "");
    }

    std::vector<unsigned long> mapped = watcher.Mapped();
    EXPECT_TRUE(mapped.empty())
        << mapped.size() << " windows mapped, the first " << WindowName(mapped[0]);
}

TEST(ForeignWindowTest, AWindowDestroyedWhileDrawnIntoStopsTheScreenAndTheHostIsTold)
{
    RecordXErrors();
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    unsigned long window = owner.MakeWindow(640, 480);

    std::unique_ptr<Screen> screen;
    std::thread cycler;
    std::atomic<bool> cycling { true };
    std::atomic<int> losses { 0 };
    std::atomic<bool> onUIThread { false };
    platform::SetScreenLostHandler([&] {
        onUIThread = platform::IsUIThread();
        // What a host does, right there: stop the saver's threads, then close the screen.
        cycling = false;
        if (cycler.joinable())
            cycler.join();
        screen->Quit();
        losses++;
    });
    screen = std::make_unique<Screen>(IntoWindow(window));
    ASSERT_EQ(screen->Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(*screen, kFirst);
    ASSERT_EQ(AwaitPicture(WindowName(window), 640, 480, { 0, 0, 1 }, kFirst), "");

    // New colours every few milliseconds, as the palette cycler sets them, so that the screen
    // is drawing when the window goes.
    BWindowScreen* shown = screen->operator->();
    cycler = std::thread([&cycling, shown] {
        for (int step = 0; cycling; step++) {
            const Palette& palette = step % 2 == 0 ? kSecond : kFirst;
            shown->SetColorList(const_cast<rgb_color*>(palette.entries), 0, 255);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    owner.Destroy(window);
    EXPECT_TRUE(Eventually([&] { return losses > 0; })) << "the host was not told";
    // The process lives on, with the screen closed and the display free.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(onUIThread);
    EXPECT_FALSE(VideoInUse());
    platform::SetScreenLostHandler(nullptr);
    if (cycler.joinable()) {
        cycling = false;
        cycler.join();
    }
    // The screen's failed requests on the dead window were its own to take.
    EXPECT_TRUE(RecordedXErrors().empty())
        << "an error about " << WindowName(RecordedXErrors()[0]);

    unsigned long next = owner.MakeWindow(640, 480);
    Screen again(IntoWindow(next));
    ASSERT_EQ(again.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(again, kSecond);
    EXPECT_EQ(AwaitPicture(WindowName(next), 640, 480, { 0, 0, 1 }, kSecond), "");
}

TEST(ForeignWindowTest, AWindowThatCannotBeDrawnIntoIsRefusedLeavingNothingOpen)
{
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    unsigned long gone = owner.MakeWindow(100, 100);
    owner.Destroy(gone);
    const struct {
        const char* name;
        unsigned long window;
    } cases[] = {
        { "destroyed", gone },
        { "never made", 0x3ffffff0 },
        { "input only", owner.MakeWindow(100, 100, true) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Screen refused(IntoWindow(test.window));
        EXPECT_NE(refused.Status(), B_OK);
        std::string error = platform::LastPresentationError();
        EXPECT_NE(error.find(WindowName(test.window)), std::string::npos) << error;
        EXPECT_FALSE(VideoInUse());
    }

    unsigned long good = owner.MakeWindow(640, 480);
    Screen accepted(IntoWindow(good));
    EXPECT_EQ(accepted.Status(), B_OK) << "a refused screen still holds the display";
}

TEST(ForeignWindowTest, TheFrameRateIsShownInTheBottomLeftCornerOnlyWhenAsked)
{
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    for (bool showFrameRate : { true, false }) {
        SCOPED_TRACE(showFrameRate ? "shown" : "not shown");
        unsigned long window = owner.MakeWindow(640, 480);
        Screen screen(IntoWindow(window, showFrameRate));
        ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
        ShowPicture(screen, kFirst); // red on the left, green on the right, a blue corner

        // The rate is known after a second; then white text on black sits in the corner,
        // over the picture, whose other corners stay as they were.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int white = 0;
        int black = 0;
        bool seen = Eventually([&] {
            Image shot;
            if (!Capture(WindowName(window), &shot) || shot.width != 640 || shot.height != 480)
                return false;
            white = black = 0;
            for (int y = 400; y < 480; y++) {
                for (int x = 0; x < 160; x++) {
                    rgb_color at = shot.At(x, y);
                    white += at.red > 200 && at.green > 200 && at.blue > 200;
                    black += at.red == 0 && at.green == 0 && at.blue == 0;
                }
            }
            return shot.At(10, 10).blue == 255 && shot.At(630, 10).green == 255
                && shot.At(630, 470).green == 255 && (white > 20) == showFrameRate;
        });
        EXPECT_TRUE(seen) << white << " white pixels in the corner";
        if (showFrameRate)
            EXPECT_GT(black, 20) << "no box behind the text";
        else
            EXPECT_EQ(black, 0);
        screen.Quit();
    }
}

} // namespace
