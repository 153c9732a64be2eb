// A connection the X server has closed: the process says so in one line and ends with
// status 1. A write that meets the closed socket before any read does (the server gone
// between xcb's poll and its writev) must not end it silently by SIGPIPE: SIGPIPE is
// ignored, unless the host has chosen otherwise.
#include "video/XConnectionLoss.h"
#include "XServer.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

struct Ending {
    int status = -1;
    std::string output;
};

// Runs `body` in a child process, its stderr collected; the handler is put in place once
// per process, so each case needs a process of its own.
template<typename Body>
Ending InChild(Body body)
{
    int output[2];
    if (pipe(output) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDERR_FILENO);
        _exit(body());
    }
    close(output[1]);
    Ending ending;
    char buffer[512];
    for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;)
        ending.output.append(buffer, static_cast<size_t>(count));
    close(output[0]);
    waitpid(child, &ending.status, 0);
    return ending;
}

// The disposition of SIGPIPE, as a word.
int PipeDisposition()
{
    struct sigaction current;
    sigaction(SIGPIPE, nullptr, &current);
    return current.sa_handler == SIG_IGN ? 10 : current.sa_handler == SIG_DFL ? 11 : 12;
}

void HostsOwnHandler(int) {}

TEST(XConnectionLossTest, EndsInOneLineWhenTheServerClosesTheConnection)
{
    Ending ending = InChild([] {
        platform::CatchXConnectionLoss();
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return 3;
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSync(display, False);
        // The server told, on a connection of its own, to close this client's.
        Display* killer = XOpenDisplay(nullptr);
        XKillClient(killer, window);
        XSync(killer, False);
        XSync(display, False);
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(ending.status))
        << "ended by signal " << (WIFSIGNALED(ending.status) ? WTERMSIG(ending.status) : 0);
    EXPECT_EQ(WEXITSTATUS(ending.status), 1);
    EXPECT_EQ(ending.output, std::string(program_invocation_short_name) + ": lost the X display \""
            + std::getenv("DISPLAY") + "\": the connection to the X server has closed\n");
}

TEST(XConnectionLossTest, IgnoresSigpipeUnlessTheHostHasChosenOtherwise)
{
    const struct {
        const char* what;
        void (*before)(int);
        int expected;
    } cases[] = {
        { "left at its default", SIG_DFL, 10 },
        { "ignored by the host", SIG_IGN, 10 },
        { "a handler of the host's", HostsOwnHandler, 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ending ending = InChild([&c] {
            signal(SIGPIPE, c.before);
            platform::CatchXConnectionLoss();
            return PipeDisposition();
        });
        ASSERT_TRUE(WIFEXITED(ending.status));
        EXPECT_EQ(WEXITSTATUS(ending.status), c.expected);
    }
}

} // namespace
