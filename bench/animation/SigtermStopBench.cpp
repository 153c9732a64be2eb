// How long `whirlpane --root` takes from SIGTERM to its exit, against an XScreenSaver hack
// from Debian stopped the same way, in the same run: the way XScreenSaver itself ends a hack
// when the user comes back. Each program is started, left to run for a random while, sent
// SIGTERM and waited for; they take turns, STOPS times each.
//
//   sigterm-stop-bench WHIRLPANE HACK BARE_SDL_PRESENTER ROOT_WINDOW [STOPS]
//
// All draw into the root window of the display in DISPLAY. Beside them, the bare SDL
// presenter is ended by SIGKILL: no program that links SDL 2 ends sooner than the kernel takes
// such a process down (its libraries' mappings and pages), which this shows. Prints the
// median, the 99th percentile and the slowest stop of each, and the ratio of the 99th
// percentiles of whirlpane and the hack (target: at most 3). Fails only when a program cannot
// be started or ends before it is stopped.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const double kTarget = 3.0;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * (values.size() - 1) + 0.5)];
}

// Starts the program with its output thrown away, lets it run for `runFor`, and returns the
// milliseconds from SIGTERM to its exit; negative when it could not be started or ended by
// itself.
double TimeOneStop(
    const std::vector<const char*>& command, int signal, std::chrono::milliseconds runFor)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The child's output is of no interest; one that cannot be silenced runs as it is.
        if (std::freopen("/dev/null", "w", stdout) == nullptr
            || std::freopen("/dev/null", "w", stderr) == nullptr)
            std::fputs("sigterm bench: output not silenced\n", stderr);
        execv(command[0], const_cast<char* const*>(command.data()));
        _exit(127);
    }
    std::this_thread::sleep_for(runFor);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0)
        return -1;
    Clock::time_point start = Clock::now();
    kill(pid, signal);
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stops {
    const char* name;
    std::vector<const char*> command;
    int signal;
    std::vector<double> milliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    int count = argc == 6 ? std::atoi(argv[5]) : 100;
    if ((argc != 5 && argc != 6) || count < 1) {
        std::fputs("usage: sigterm-stop-bench WHIRLPANE HACK BARE_SDL_PRESENTER ROOT_WINDOW [STOPS]\n",
            stderr);
        return 2;
    }
    std::string hackName = argv[2];
    hackName = hackName.substr(hackName.find_last_of('/') + 1);
    Stops programs[] = {
        { "whirlpane --root", { argv[1], "--root", nullptr }, SIGTERM, {} },
        { argv[2], { argv[2], "-root", nullptr }, SIGTERM, {} },
        { "bare SDL, SIGKILL", { argv[3], "root", argv[4], nullptr }, SIGKILL, {} },
    };
    programs[1].name = hackName.c_str();

    // Long enough for either to be drawing; varied so that the stops fall anywhere in their
    // loops' pauses.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> runFor(200, 350);
    for (int i = 0; i < count; i++) {
        for (Stops& program : programs) {
            double stop = TimeOneStop(
                program.command, program.signal, std::chrono::milliseconds(runFor(random)));
            if (stop < 0) {
                std::fprintf(stderr, "sigterm-stop-bench: %s could not be started, or ended "
                                     "before it was stopped\n",
                    program.name);
                return 1;
            }
            program.milliseconds.push_back(stop);
        }
    }

    std::printf("SIGTERM to exit, drawing into the root window, %d stops each (the bare SDL "
                "presenter by SIGKILL, for the kernel's part alone):\n",
        count);
    for (const Stops& program : programs) {
        std::printf("  %-17s median %6.2f ms, 99th percentile %6.2f ms, slowest %6.2f ms\n",
            program.name, Percentile(program.milliseconds, 0.5),
            Percentile(program.milliseconds, 0.99),
            *std::max_element(program.milliseconds.begin(), program.milliseconds.end()));
    }
    double ratio = Percentile(programs[0].milliseconds, 0.99)
        / Percentile(programs[1].milliseconds, 0.99);
    std::printf("  ratio of the 99th percentiles %.2f (target at most %.0f): %s\n", ratio, kTarget,
        ratio <= kTarget ? "met" : "OVER TARGET");
    return 0;
}
