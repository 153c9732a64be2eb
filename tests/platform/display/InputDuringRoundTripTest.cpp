// The UI loop sleeps on the X connection, and must not sleep past events that are already
// read off it: Xlib (through XCB) takes in every event that comes before the reply to a
// request, and once in Xlib's queue it no longer shows on the socket; nor past an event
// that SDL queued itself during the turn. Here each comes while a client of the loop has its
// turn, with nothing else due: it must be handled at once, not whenever the loop happens to
// wake next.
#include "app/UILoop.h"
#include "XServer.h"
#include "DisplayTestSupport.h"

#include <platform/EventLoop.h>

#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <chrono>
#include <string>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>

using namespace display_test;

namespace {

enum class Arrival {
    kWithARoundTrip, // a key, read in with the reply to a request
    kQueuedBySdl,    // an event SDL put in its own queue
};

void PrintTo(Arrival arrival, std::ostream* out)
{
    *out << (arrival == Arrival::kWithARoundTrip ? "a key read in with a reply" : "an event SDL queued");
}

class TurnClient final : public platform::UIClient {
public:
    TurnClient(SDL_Window* window, Arrival arrival)
        : window_(window)
        , arrival_(arrival)
        , userEvent_(SDL_RegisterEvents(1))
    {
    }

    void HandleEvent(const SDL_Event& event) override
    {
        if (sent_ && (event.type == SDL_KEYDOWN || event.type == userEvent_))
            handled_ = true;
    }

    // Once asked to, on its next turn. The key is sent (xdotool returns once the server has
    // it), then a round trip on SDL's own connection reads it in with the reply.
    platform::UIClock::time_point Tick(platform::UIClock::time_point) override
    {
        if (send_ && !sent_) {
            if (arrival_ == Arrival::kWithARoundTrip) {
                RunCommand("xdotool key space");
                SDL_SysWMinfo info;
                SDL_VERSION(&info.version);
                if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
                    XSync(info.info.x11.display, False);
                    waiting_ = XEventsQueued(info.info.x11.display, QueuedAlready);
                }
            } else {
                SDL_Event event {};
                event.type = userEvent_;
                waiting_ = SDL_PushEvent(&event) == 1 ? 1 : 0;
            }
            sent_ = true;
        }
        return platform::UIClock::time_point::max();
    }

    std::atomic<bool> send_ { false };
    std::atomic<bool> sent_ { false };
    std::atomic<bool> handled_ { false };
    std::atomic<int> waiting_ { 0 }; // events waiting, in the queue looked at, after the turn

private:
    SDL_Window* window_;
    const Arrival arrival_;
    const Uint32 userEvent_;
};

class UILoopSleepTest : public testing::TestWithParam<Arrival> {};

TEST_P(UILoopSleepTest, AnEventTakenInDuringATurnIsHandledAtOnce)
{
    SDL_Window* window = nullptr;
    std::unique_ptr<TurnClient> client;
    std::string error;
    platform::RunOnUIThread([&] {
        if (!platform::AcquireVideo(&error))
            return;
        // Over the whole screen, under the pointer: without a window manager the key goes
        // to the window the pointer is in.
        window = SDL_CreateWindow("round trip", 0, 0, 1280, 1024, SDL_WINDOW_BORDERLESS);
        if (window == nullptr) {
            error = SDL_GetError();
            platform::ReleaseVideo();
            return;
        }
        platform::WaitOnDisplayOf(window);
        client = std::make_unique<TurnClient>(window, GetParam());
        platform::AddUIClient(client.get());
    });
    ASSERT_NE(window, nullptr) << error;
    auto cleanup = [&] {
        platform::RunOnUIThread([&] {
            platform::RemoveUIClient(client.get());
            SDL_DestroyWindow(window);
            platform::ReleaseVideo();
        });
    };

    // The window shown and quiet: whatever its mapping brought is handled, and the loop
    // sleeps with nothing due.
    ASSERT_TRUE(Eventually([] { return !FindWindow("round trip").empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Another thread's task wakes the loop once, for the turn in which the client sends.
    client->send_ = true;
    platform::RunOnUIThread([] { });

    bool handled = Eventually([&] { return client->handled_.load(); }, std::chrono::seconds(3));
    bool sent = client->sent_;
    int waiting = client->waiting_;
    cleanup();
    ASSERT_TRUE(sent);
    // Where the key came on its own, after the round trip, this test shows nothing.
    ASSERT_GT(waiting, 0) << "the event was not taken in during the turn";
    EXPECT_TRUE(handled) << "the event waited for the loop's next wake-up";
}

INSTANTIATE_TEST_SUITE_P(Arrivals, UILoopSleepTest,
    testing::Values(Arrival::kWithARoundTrip, Arrival::kQueuedBySdl),
    [](const testing::TestParamInfo<Arrival>& info) {
        return info.param == Arrival::kWithARoundTrip ? "KeyReadInWithAReply" : "EventQueuedBySdl";
    });

} // namespace
