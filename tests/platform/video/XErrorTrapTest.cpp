// The X error handler that lets screens outlive their foreign windows: errors that name a
// watched window are taken and noted, and so are errors about windows the connection did not
// make; every other error still reaches the handler in place before, and so do errors about
// a window of the connection's own no longer watched. Requests run catching their errors
// take every error of their own connection, and only those.
#include "WindowOwner.h"
#include "video/XErrorTrap.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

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

TEST(XErrorTrapTest, RequestsRunCatchingErrorsTellWhetherTheyFailedAndKeepTheirErrors)
{
    RecordXErrors();
    WindowOwner screen;
    WindowOwner other;
    ASSERT_TRUE(screen.Connected() && other.Connected());
    Display* display = screen.Connection();
    const unsigned long missing = 0x1ffff0;

    const struct {
        const char* what;
        std::function<void()> requests;
        bool succeeded;
    } cases[] = {
        { "none fails", [&] { XNoOp(display); }, true },
        { "one fails", [&] { XFreePixmap(display, missing); }, false },
        { "several fail", [&] {
             XFreePixmap(display, missing);
             XFreePixmap(display, missing + 1);
         }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::RunCatchingXErrors(display, c.requests), c.succeeded);
        EXPECT_TRUE(RecordedXErrors().empty());
    }

    // An error of a request made before, and one of another connection meanwhile, go on to
    // the handler before as they would have.
    XFreePixmap(display, missing);
    EXPECT_TRUE(platform::RunCatchingXErrors(display, [&] { other.FreeMissingPixmap(missing + 2); }));
    EXPECT_EQ(RecordedXErrors(), (std::vector<unsigned long> { missing, missing + 2 }));
}

// SDL's handler, set as its video starts, hands errors on to the one it found.
XErrorHandler gFound = nullptr;
int gHandedOn = 0;

int HandOn(Display* display, XErrorEvent* error)
{
    gHandedOn++;
    return gFound(display, error);
}

TEST(XErrorTrapTest, AHandlerThatHandsBackToOursEndsTheRoundInsteadOfGoingRoundForEver)
{
    RecordXErrors();
    WindowOwner screen;
    ASSERT_TRUE(screen.Connected());
    unsigned long window = screen.MakeWindow(10, 10);
    // Ours in place before SDL's video starts, and again after.
    platform::WatchXWindow(window);
    gFound = XSetErrorHandler(HandOn);
    platform::WatchXWindow(window);

    const unsigned long missing = 0x1ffff0;
    testing::internal::CaptureStderr();
    screen.FreeMissingPixmap(missing);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gHandedOn, 1);
    EXPECT_NE(said.find("X error: BadPixmap"), std::string::npos) << said;
    platform::ForgetXWindow(window);
    platform::ForgetXWindow(window);
}

} // namespace
