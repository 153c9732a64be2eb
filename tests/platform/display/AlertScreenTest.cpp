// The alert's window on a real X server: the screen shows what the window drew, keys and
// clicks given on the screen answer it, and waiting on the UI thread itself it serves its
// own input meanwhile.
#include "AlertWindow.h"
#include "DisplayTestSupport.h"
#include "XServer.h"

#include <platform/EventLoop.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace display_test;
using platform::AlertWindow;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

const char* const kTitle = "Alert on the screen";

AlertWindow* MakeAlert()
{
    return new AlertWindow(kTitle, "Three buttons here.\nThe keys and the pointer choose one.",
        { "One", "Two", "Three" }, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
}

// Where the window's inside lies on the screen.
BPoint WindowOrigin(const std::string& id)
{
    std::istringstream geometry(RunCommand("xdotool getwindowgeometry --shell " + id));
    std::string line;
    BPoint origin;
    while (std::getline(geometry, line)) {
        if (line.rfind("X=", 0) == 0)
            origin.x = std::stof(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            origin.y = std::stof(line.substr(2));
    }
    return origin;
}

// How many of the window's pixels differ between the screen and its backing store.
int DifferingPixels(AlertWindow* window, const std::string& id)
{
    Image shot;
    if (!Capture(id, &shot))
        return -1;
    std::vector<uint32_t> drawn;
    int width = 0;
    int height = 0;
    platform::ReadWindowPixels(window, &drawn, &width, &height);
    if (shot.width != width || shot.height != height)
        return -1;
    int differing = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            rgb_color seen = shot.At(x, y);
            uint32_t packed = 0xff000000u | (uint32_t(seen.red) << 16)
                | (uint32_t(seen.green) << 8) | seen.blue;
            differing += packed != drawn[static_cast<size_t>(y) * width + x];
        }
    }
    return differing;
}

TEST(AlertScreenTest, TheScreenShowsWhatItDrewAndTabThenReturnAnswers)
{
    AlertWindow* window = MakeAlert();
    std::atomic<bool> asked { false };
    int32 answer = -1;
    std::string why;
    std::thread waiting([&] { asked = window->Ask(&answer, &why); });

    std::string id;
    ASSERT_TRUE(Eventually([&] { return !(id = FindWindow(kTitle)).empty(); }));
    int differing = -1;
    EXPECT_TRUE(Eventually([&] { return (differing = DifferingPixels(window, id)) == 0; }))
        << differing << " pixels differ";
    EXPECT_NE(RunCommand("xprop -id " + id + " WM_CLASS").find("\"whirlpane\", \"whirlpane\""),
        std::string::npos);
    // From the default, the third button: Tab wraps round to the first, and on to the second.
    RunCommand("xdotool windowfocus --sync " + id + " key --delay 50 Tab Tab Return");
    waiting.join();
    EXPECT_TRUE(asked) << why;
    EXPECT_EQ(answer, 1);
    window->Quit();
}

TEST(AlertScreenTest, WaitingOnTheUIThreadItServesItsOwnClicks)
{
    AlertWindow* window = MakeAlert();
    BRect first = window->Layout().buttons[0];
    std::atomic<bool> clicked { false };
    std::thread user([&] {
        std::string id;
        if (Eventually([&] { return !(id = FindWindow(kTitle)).empty(); })) {
            BPoint origin = WindowOrigin(id);
            RunCommand("xdotool mousemove " + std::to_string(int(origin.x + first.left + 10)) + " "
                + std::to_string(int(origin.y + first.top + 10)));
            // SDL drops a click that it takes within 10 ms of the window's taking the focus
            // (as the click that focused it): a loaded machine may hand it both at once. As a
            // user would, click again while the alert stays unanswered.
            for (int tries = 0; tries < 5 && !clicked; tries++) {
                RunCommand("xdotool click 1");
                clicked = Eventually([&] { return window->Answer() >= 0; }, std::chrono::seconds(2));
            }
        }
        // Unanswered, the test would wait for ever: let it go, to fail.
        if (!clicked)
            window->Choose(2);
    });
    int32 answer = -1;
    bool asked = false;
    std::string why;
    platform::RunOnUIThread([&] { asked = window->Ask(&answer, &why); });
    user.join();
    EXPECT_TRUE(asked) << why;
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, 0);
    window->Quit();
}

} // namespace
