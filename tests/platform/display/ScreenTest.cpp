// Screens on a real X server (a private Xvfb), checked by screenshots: the frame buffer shown
// through the palette, scaled to fit with black bars, recoloured, closed and opened again,
// stopped by the user's input, and served from a host's own event loop.
#include "PictureCheck.h"
#include "app/UILoop.h"

#include <platform/EventLoop.h>
#include <platform/Presenters.h>

#include <AppDefs.h>
#include <DirectWindow.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <utility>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

// The screen is opened as "saver screen"; the desktop lists it under the application's name.
const char* const kSaverWindowTitle = "Whirlpane";

// First in this file, so that it runs before anything else starts the internal UI thread
// when the whole program runs in one process.
TEST(HostEventLoopTest, ServesTheScreenOnTheHostThreadWhichMayStopItFromTheLoop)
{
    std::unique_ptr<Screen> screen;
    bool startedOnUIThread = false;
    std::atomic<bool> stoppedFromLoop { false };
    std::atomic<bool> gaveUp { false };
    std::thread user;

    platform::SetUserInputHandler([&] {
        // Stopping the saver on the UI thread itself must not wait for the UI thread.
        screen->Quit();
        stoppedFromLoop = true;
        platform::QuitEventLoop();
    });
    platform::RunEventLoop([&] {
        startedOnUIThread = platform::IsUIThread();
        screen = std::make_unique<Screen>(platform::MakeFullScreenPresenter);
        if (screen->Status() != B_OK) {
            platform::QuitEventLoop();
            return;
        }
        ShowPicture(*screen, kFirst);
        user = std::thread([&] {
            bool visible = AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kFirst).empty();
            if (visible)
                RunCommand("xdotool key space");
            if (!visible || !Eventually([&] { return stoppedFromLoop.load(); })) {
                gaveUp = true;
                platform::QuitEventLoop();
            }
        });
    });
    if (user.joinable())
        user.join();
    platform::SetUserInputHandler(nullptr);

    ASSERT_EQ(screen->Status(), B_OK);
    EXPECT_TRUE(startedOnUIThread);
    EXPECT_FALSE(gaveUp) << "the key did not stop the saver";
    EXPECT_TRUE(stoppedFromLoop);
    screen.reset();

    // With nothing open the role is given up; whatever comes next is served all the same.
    EXPECT_FALSE(platform::IsUIThread());
    Screen after(platform::MakeWindowPresenter);
    EXPECT_EQ(after.Status(), B_OK);
}

TEST(FullScreenTest, ShowsTheFrameThroughThePaletteScaledToFitThenRecoloured)
{
    Screen screen(nullptr); // full screen is the default
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);

    // 1280 x 1024 is 5:4: the picture doubled is 1280 x 960, with 32 black rows above and
    // below.
    EXPECT_EQ(AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kFirst), "");

    // The cycle thread's new colours reach the pixels already shown.
    screen->SetColorList(const_cast<rgb_color*>(kSecond.entries), 0, 255);
    EXPECT_EQ(AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kSecond), "");

    // And so do new pixels, with no change of palette: every quarter turns teal, index 2.
    std::memset(screen.FrameBuffer(), 2, 640 * 480);
    EXPECT_TRUE(Eventually([] {
        Image shot;
        if (!Capture("root", &shot))
            return false;
        for (auto [x, y] : { std::pair { 320, 272 }, { 960, 272 }, { 320, 752 }, { 960, 752 } }) {
            if (Describe(shot.At(x, y)) != Describe(kTeal))
                return false;
        }
        return true;
    }));
}

TEST(WindowTest, ShowsThePictureAndKeepsItsShapeWhenResized)
{
    Screen screen(platform::MakeWindowPresenter);
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);
    std::string window;
    ASSERT_TRUE(Eventually([&] { return !(window = FindWindow(kSaverWindowTitle)).empty(); }));
    EXPECT_EQ(AwaitPicture(window, 640, 480, { 0, 0, 1 }, kFirst), "");

    RunCommand("xdotool windowsize " + window + " 960 480");
    EXPECT_EQ(AwaitPicture(window, 960, 480, { 160, 0, 1 }, kFirst), "") << "wider than 4:3";
    RunCommand("xdotool windowsize " + window + " 640 600");
    EXPECT_EQ(AwaitPicture(window, 640, 600, { 0, 60, 1 }, kFirst), "") << "taller than 4:3";
}

TEST(RendererChoiceTest, WithoutAGraphicsDeviceTheScreenLoadsNoOpenGL)
{
    if (platform::MachineHasGraphicsDevice())
        GTEST_SKIP() << "this machine has a graphics device, so OpenGL is asked";
    Screen screen(platform::MakeWindowPresenter);
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);
    std::string window;
    ASSERT_TRUE(Eventually([&] { return !(window = FindWindow(kSaverWindowTitle)).empty(); }));
    EXPECT_EQ(AwaitPicture(window, 640, 480, { 0, 0, 1 }, kFirst), "");

    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        for (const char* library : { "libGL", "libEGL", "LLVM", "_dri.so", "gallium" })
            EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
}

TEST(ScreenQuitTest, DestroysTheWindowAndFreesTheDisplayForTheNextScreen)
{
    for (int run = 0; run < 4; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        Screen screen(run % 2 == 0 ? platform::MakeFullScreenPresenter
                                   : platform::MakeWindowPresenter);
        ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
        ShowPicture(screen, kFirst);
        ASSERT_TRUE(Eventually([] { return !FindWindow(kSaverWindowTitle).empty(); }));

        screen.Quit();
        EXPECT_FALSE(VideoInUse()) << "SDL's video is still open";
        EXPECT_TRUE(Eventually([] { return FindWindow(kSaverWindowTitle).empty(); }))
            << "the window is still there";
    }
}

// A host sets its window full screen before it decides to show it, and shows it only when
// there is something to show in it.
TEST(DirectWindowTest, SetFullScreenBeforeItIsShownOpensOverTheWholeScreen)
{
    BDirectWindow* window
        = new BDirectWindow(BRect(0, 0, 639, 479), "host window", B_TITLED_WINDOW, 0);
    window->SetFullScreen(true);
    EXPECT_TRUE(FindWindow("host window").empty()) << "shown before Show";
    window->Show();
    std::string id;
    ASSERT_TRUE(Eventually([&] { return !(id = FindWindow("host window")).empty(); }));
    std::string geometry = RunCommand("xdotool getwindowgeometry " + id);
    EXPECT_NE(geometry.find("Geometry: 1280x1024"), std::string::npos) << geometry;
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(Eventually([] { return FindWindow("host window").empty(); }));
}

TEST(UserInputTest, KeysClicksAndRealMovesAreInputSmallJittersAreNot)
{
    std::atomic<int> inputs { 0 };
    platform::SetUserInputHandler([&] { inputs++; });
    RunCommand("xdotool mousemove 600 500");
    Screen screen(platform::MakeFullScreenPresenter);
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);
    ASSERT_EQ(AwaitPicture("root", 1280, 1024, { 0, 32, 2 }, kFirst), "");

    const struct {
        const char* action;
        bool isInput;
    } actions[] = {
        { "mousemove_relative 3 3", false },
        { "mousemove_relative -- -4 2", false },
        { "mousemove_relative 40 0", true },
        { "key space", true },
        { "click 1", true },
        { "click 5", true }, // the wheel
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.action);
        int before = inputs;
        RunCommand(std::string("xdotool ") + action.action);
        if (action.isInput) {
            EXPECT_TRUE(Eventually([&] { return inputs > before; }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(inputs, before);
        }
    }
    platform::SetUserInputHandler(nullptr);
}

} // namespace
