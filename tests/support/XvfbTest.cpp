#include "Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/wait.h>

#include <cerrno>

namespace {

// The depth of the default visual on the server's only screen, or 0 when no client gets in.
int DepthOn(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return 0;
    int depth = DefaultDepth(connection, DefaultScreen(connection));
    XCloseDisplay(connection);
    return depth;
}

// True when this process has no child left, ended or not.
bool NoChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

TEST(XvfbTest, EachServerHasTheDepthItWasAskedForAndGoesWithItsOwner)
{
    for (int depth : { 8, 16, 24, 30 }) {
        {
            Xvfb server(depth);
            ASSERT_FALSE(server.Display().empty()) << "depth " << depth;
            EXPECT_EQ(DepthOn(server.Display()), depth);
        }
        EXPECT_TRUE(NoChildLeft()) << "depth " << depth;
    }
}

TEST(XvfbTest, TwoAtOnceTakeDisplaysOfTheirOwn)
{
    Xvfb first;
    Xvfb second;
    ASSERT_FALSE(first.Display().empty());
    ASSERT_FALSE(second.Display().empty());
    EXPECT_NE(first.Display(), second.Display());
}

TEST(XvfbTest, ADepthTheServerRefusesGivesNoDisplayAndLeavesNoProcess)
{
    {
        Xvfb server(7);
        EXPECT_TRUE(server.Display().empty());
    }
    EXPECT_TRUE(NoChildLeft());
}

} // namespace
