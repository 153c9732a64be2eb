// Taking the display is refused for a wrong space, while another screen holds it, and when
// there is no display to show anything on; a refusal leaves nothing open.
#include "DisplayTestSupport.h"

#include <platform/EventLoop.h>
#include <platform/Presenters.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace display_test;

namespace {

// Each test opens screens through a presenter factory and reads Status() to learn whether the
// display was given. Most of them record to a GIF in a temporary directory, so that a file on disk
// betrays a presenter that was opened despite the refusal. The parameterised cases first strip the
// environment of any display, then try each way of presenting. They end by opening a recording
// screen, which must succeed if the refused one let go.
platform::ScreenPresenterFactory RecordInto(const std::string& path)
{
    return [path] {
        platform::RecordingOptions options;
        options.path = path;
        return platform::MakeRecordingPresenter(options);
    };
}

TEST(ScreenRefusalTest, OnlyTheEightBitSpaceIsGiven)
{
    TempDir dir;
    for (uint32 space : { 0u, 2u, 4u }) {
        Screen refused(RecordInto(dir.Path("refused.gif")), space);
        EXPECT_NE(refused.Status(), B_OK) << "space " << space;
        EXPECT_EQ(refused->CardInfo()->frame_buffer, nullptr);
    }
    // The three refused screens share one path, so a single check after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("refused.gif"))) << "a refused screen opened";

    Screen accepted(RecordInto(dir.Path("accepted.gif")));
    EXPECT_EQ(accepted.Status(), B_OK);
}

TEST(ScreenRefusalTest, OneScreenHoldsTheDisplayUntilItQuits)
{
    TempDir dir;
    Screen first(RecordInto(dir.Path("first.gif")));
    ASSERT_EQ(first.Status(), B_OK);
    {
        Screen second(RecordInto(dir.Path("second.gif")));
        EXPECT_NE(second.Status(), B_OK);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("second.gif")));
    }
    // The first object lives on to the end of the test, so it is Quit(), not the destructor, that
    // must free the display for the third.
    first.Quit();

    Screen third(RecordInto(dir.Path("third.gif")));
    EXPECT_EQ(third.Status(), B_OK);
}

struct NoDisplayCase {
    const char* name;
    platform::ScreenPresenterFactory factory; // null: the default
    const char* videoDriver;                  // SDL_VIDEODRIVER, or null for none
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const NoDisplayCase& test, std::ostream* out)
{
    *out << test.name;
}

class NoDisplayTest : public testing::TestWithParam<NoDisplayCase> {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The environment outlasts a case, so a driver set by an earlier one must be cleared here.
        if (GetParam().videoDriver != nullptr)
            setenv("SDL_VIDEODRIVER", GetParam().videoDriver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
};

TEST_P(NoDisplayTest, IsRefusedAndLeavesNothingOpen)
{
    Screen screen(GetParam().factory);
    EXPECT_NE(screen.Status(), B_OK);
    EXPECT_NE(platform::LastPresentationError(), "");

    // Starts as true so that the check fails if the query never runs.
    bool videoLeftOpen = true;
    platform::RunOnUIThread([&] { videoLeftOpen = SDL_WasInit(SDL_INIT_VIDEO) != 0; });
    EXPECT_FALSE(videoLeftOpen);

    TempDir dir;
    // The refused screen is still in scope, so its destructor cannot be what frees the display.
    Screen next(RecordInto(dir.Path("next.gif")));
    EXPECT_EQ(next.Status(), B_OK) << "the refused screen still holds the display";
}

// The last argument ends each test's name with its case, as in "/Dummy"; names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Modes, NoDisplayTest,
    testing::Values(NoDisplayCase { "Default", nullptr, nullptr },
        NoDisplayCase { "FullScreen", platform::MakeFullScreenPresenter, nullptr },
        NoDisplayCase { "Window", platform::MakeWindowPresenter, nullptr },
        // SDL's drivers that show nothing are no display either, even when asked for.
        NoDisplayCase { "Offscreen", platform::MakeFullScreenPresenter, "offscreen" },
        NoDisplayCase { "Dummy", platform::MakeWindowPresenter, "dummy" }),
    [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

} // namespace
