// Screens on a real X server (a private Xvfb), checked by screenshots: the frame buffer shown
// through the palette, scaled to fit with black bars, recoloured, closed and opened again,
// stopped by the user's input, and served from a host's own event loop.
#include "DisplayTestSupport.h"
#include "XServer.h"

#include <platform/EventLoop.h>
#include <platform/Presenters.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

const rgb_color kBlack = Rgb(0, 0, 0);
const rgb_color kRed = Rgb(255, 0, 0);
const rgb_color kGreen = Rgb(0, 255, 0);
const rgb_color kBlue = Rgb(0, 0, 255);
const rgb_color kOrange = Rgb(255, 128, 0);
const rgb_color kTeal = Rgb(0, 128, 128);
const rgb_color kPink = Rgb(255, 128, 192);

const Palette kFirst { { 1, kRed }, { 2, kGreen }, { 3, kBlue } };
const Palette kSecond { { 1, kOrange }, { 2, kTeal }, { 3, kPink } };

// Where the 640 x 480 picture lies in a screenshot: its top left corner and its scale.
struct Layout {
    int x;
    int y;
    int scale;
};

std::string Describe(rgb_color color)
{
    std::ostringstream out;
    out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ")";
    return out.str();
}

// "" when the shot shows DrawQuarters through `palette` at `layout`, with black all around;
// otherwise the first difference.
std::string Mismatch(const Image& shot, const Layout& layout, const Palette& palette)
{
    auto expect = [&](int x, int y, rgb_color wanted) -> std::string {
        rgb_color seen = shot.At(x, y);
        if (seen.red == wanted.red && seen.green == wanted.green && seen.blue == wanted.blue)
            return "";
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " + Describe(seen)
            + " instead of " + Describe(wanted);
    };
    // Frame buffer pixels, corners and edges of the regions included; with nearest scaling a
    // picture pixel covers scale x scale screen pixels.
    const struct {
        int x;
        int y;
        int index;
    } probes[] = { { 0, 0, 3 }, { 63, 47, 3 }, { 64, 47, 1 }, { 100, 200, 1 }, { 319, 240, 1 },
        { 320, 240, 2 }, { 639, 0, 2 }, { 0, 479, 1 }, { 639, 479, 2 } };
    for (const auto& probe : probes) {
        for (int corner : { 0, layout.scale - 1 }) {
            std::string wrong = expect(layout.x + probe.x * layout.scale + corner,
                layout.y + probe.y * layout.scale + corner, palette.entries[probe.index]);
            if (!wrong.empty())
                return wrong;
        }
    }
    int right = layout.x + 640 * layout.scale;
    int bottom = layout.y + 480 * layout.scale;
    int middleX = layout.x + 320 * layout.scale;
    int middleY = layout.y + 240 * layout.scale;
    std::vector<std::pair<int, int>> outside;
    if (layout.x > 0)
        outside.insert(outside.end(), { { 0, 0 }, { layout.x - 1, middleY }, { right, middleY },
                                          { shot.width - 1, shot.height - 1 } });
    if (layout.y > 0)
        outside.insert(outside.end(), { { 0, 0 }, { middleX, layout.y - 1 }, { middleX, bottom },
                                          { shot.width - 1, shot.height - 1 } });
    for (auto [x, y] : outside) {
        std::string wrong = expect(x, y, kBlack);
        if (!wrong.empty())
            return "bar " + wrong;
    }
    return "";
}

// Waits until the window shows the picture as described; the last difference otherwise.
std::string AwaitPicture(const std::string& window, int width, int height, const Layout& layout,
    const Palette& palette)
{
    std::string problem = "no screenshot";
    Eventually([&] {
        Image shot;
        if (!Capture(window, &shot)) {
            problem = "no screenshot";
            return false;
        }
        if (shot.width != width || shot.height != height) {
            problem = "a shot of " + std::to_string(shot.width) + " x "
                + std::to_string(shot.height);
            return false;
        }
        problem = Mismatch(shot, layout, palette);
        return problem.empty();
    });
    return problem;
}

bool VideoInUse()
{
    bool inUse = true;
    platform::RunOnUIThread([&] { inUse = SDL_WasInit(SDL_INIT_VIDEO) != 0; });
    return inUse;
}

void ShowPicture(Screen& screen, const Palette& palette)
{
    DrawQuarters(screen.FrameBuffer());
    screen->SetColorList(const_cast<rgb_color*>(palette.entries), 0, 255);
    screen->Show();
}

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

    // And so do new pixels, with no change of palette.
    std::memset(screen.FrameBuffer(), 2, 640 * 480);
    EXPECT_TRUE(Eventually([] {
        Image shot;
        return Capture("root", &shot) && shot.At(20, 40).green == 128 && shot.At(200, 400).green == 128;
    }));
}

TEST(WindowTest, ShowsThePictureAndKeepsItsShapeWhenResized)
{
    Screen screen(platform::MakeWindowPresenter);
    ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
    ShowPicture(screen, kFirst);
    std::string window;
    ASSERT_TRUE(Eventually([&] { return !(window = FindWindow("saver screen")).empty(); }));
    EXPECT_EQ(AwaitPicture(window, 640, 480, { 0, 0, 1 }, kFirst), "");

    RunCommand("xdotool windowsize " + window + " 960 480");
    EXPECT_EQ(AwaitPicture(window, 960, 480, { 160, 0, 1 }, kFirst), "") << "wider than 4:3";
    RunCommand("xdotool windowsize " + window + " 640 600");
    EXPECT_EQ(AwaitPicture(window, 640, 600, { 0, 60, 1 }, kFirst), "") << "taller than 4:3";
}

TEST(ScreenQuitTest, DestroysTheWindowAndFreesTheDisplayForTheNextScreen)
{
    for (int run = 0; run < 4; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        Screen screen(run % 2 == 0 ? platform::MakeFullScreenPresenter
                                   : platform::MakeWindowPresenter);
        ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
        ShowPicture(screen, kFirst);
        ASSERT_TRUE(Eventually([] { return !FindWindow("saver screen").empty(); }));

        screen.Quit();
        EXPECT_FALSE(VideoInUse()) << "SDL's video is still open";
        EXPECT_TRUE(Eventually([] { return FindWindow("saver screen").empty(); }))
            << "the window is still there";
    }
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
