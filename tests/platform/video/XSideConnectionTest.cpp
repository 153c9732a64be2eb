// The X connections the platform opens beside SDL's: one of the backend's own while video is
// held, opened as video starts and closed when it ends, and none for each screen or window.
// The X server cannot tell a connection opened and closed at once from none, so every
// XOpenDisplay is seen here on its way to Xlib's, and counted when the platform library
// called it (SDL's own connections are SDL's business).
#include "PictureCheck.h"
#include "WindowOwner.h"
#include "app/UILoop.h"
#include "video/XSideConnection.h"

#include <platform/EventLoop.h>
#include <platform/Presenters.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>

// Xlib's own header stays out: its names (Screen, Status ...) clash with the test's.
struct _XDisplay;

namespace {

std::atomic<int> gOpened { 0 };

bool InPlatformLibrary(void* code)
{
    Dl_info info {};
    return dladdr(code, &info) != 0 && info.dli_fname != nullptr
        && std::string(info.dli_fname).find("libwhirlpane-platform.so") != std::string::npos;
}

} // namespace

extern "C" _XDisplay* XOpenDisplay(const char* name)
{
    using Open = _XDisplay* (*)(const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (InPlatformLibrary(__builtin_return_address(0)))
        gOpened++;
    return real(name);
}

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

bool SideConnectionOpen()
{
    bool open = false;
    platform::RunOnUIThread([&] { open = platform::XSideConnection() != nullptr; });
    return open;
}

TEST(XSideConnectionTest, VideoOpensOneOfItsOwnAndScreensNone)
{
    WindowOwner owner;
    ASSERT_TRUE(owner.Connected());
    unsigned long window = owner.MakeWindow(640, 480);
    int before = gOpened;

    std::string error;
    bool acquired = false;
    platform::RunOnUIThread([&] { acquired = platform::AcquireVideo(&error); });
    ASSERT_TRUE(acquired) << error;
    EXPECT_EQ(gOpened - before, 1);
    EXPECT_TRUE(SideConnectionOpen());

    // A screen in a foreign window asks whether the window exists before SDL is handed it.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE("screen " + std::to_string(round + 1));
        Screen screen([window] { return platform::MakeForeignWindowPresenter(window, false); });
        ASSERT_EQ(screen.Status(), B_OK) << platform::LastPresentationError();
        ShowPicture(screen, kFirst);
        EXPECT_EQ(AwaitPicture(WindowName(window), 640, 480, { 0, 0, 1 }, kFirst), "");
        screen.Quit();
    }
    EXPECT_EQ(gOpened - before, 1);

    platform::RunOnUIThread([] { platform::ReleaseVideo(); });
    EXPECT_FALSE(SideConnectionOpen());
    EXPECT_FALSE(VideoInUse());
}

} // namespace
