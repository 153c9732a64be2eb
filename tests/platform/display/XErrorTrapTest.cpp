// The X error handler that lets screens outlive their foreign windows: errors that name a
// watched window are taken and noted, and so are errors about windows the connection did not
// make; every other error still reaches the handler in place before, and so do errors about
// a window of the connection's own no longer watched.
#include "WindowOwner.h"
#include "video/XErrorTrap.h"
#include "XServer.h"

#include <gtest/gtest.h>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

TEST(XErrorTrapTest, TakesTheErrorsNamingAWatchedWindowAndHandsOnTheRest)
{
    RecordXErrors();
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    unsigned long window = owner.MakeWindow(100, 100);
    unsigned long other = owner.MakeWindow(100, 100);
    platform::WatchXWindow(window);
    platform::WatchXWindow(other);

    owner.Resize(window, 50, 50);
    EXPECT_FALSE(platform::XWindowFailed(window)) << "no request has failed yet";

    // Requests on the destroyed window fail; the process lives and the failure is noted
    // for that window alone.
    owner.Destroy(window);
    owner.Resize(window, 60, 60);
    EXPECT_TRUE(platform::XWindowFailed(window));
    EXPECT_FALSE(platform::XWindowFailed(other));
    EXPECT_TRUE(RecordedXErrors().empty());

    const unsigned long missing = 0x1ffff0;
    owner.FreeMissingPixmap(missing);
    EXPECT_EQ(RecordedXErrors(), std::vector<unsigned long> { missing });

    platform::ForgetXWindow(window);
    EXPECT_FALSE(platform::XWindowFailed(window));
    owner.Resize(window, 70, 70);
    EXPECT_EQ(RecordedXErrors(), (std::vector<unsigned long> { missing, window }));
    platform::ForgetXWindow(other);
}

TEST(XErrorTrapTest, TakesTheErrorsAboutWindowsOfSomeoneElses)
{
    RecordXErrors();
    WindowOwner owner;  // XScreenSaver, say
    WindowOwner screen; // the connection that draws, as SDL's
    ASSERT_TRUE(owner.Connected() && screen.Connected());
    unsigned long watched = owner.MakeWindow(100, 100);
    platform::WatchXWindow(watched);

    // A window of the owner's, gone before the screen's request about it reached the server,
    // and an id that nobody made (SDL asks for a gone window's parent and is given none).
    unsigned long gone = owner.MakeWindow(100, 100);
    owner.Destroy(gone);
    screen.Resize(gone, 20, 20);
    screen.Resize(0x1234567, 20, 20);
    EXPECT_TRUE(RecordedXErrors().empty());
    EXPECT_FALSE(platform::XWindowFailed(watched));

    // A window of the screen's own connection still tells of a fault of ours.
    unsigned long own = screen.MakeWindow(10, 10);
    screen.Destroy(own);
    screen.Resize(own, 20, 20);
    EXPECT_EQ(RecordedXErrors(), std::vector<unsigned long> { own });
    platform::ForgetXWindow(watched);
}

} // namespace
