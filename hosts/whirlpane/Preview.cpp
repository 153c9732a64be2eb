#include "Preview.h"

#include <platform/Windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The program running now, to start again as the hack.
std::string ThisProgram()
{
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return "";
    return std::string(path.data(), static_cast<size_t>(length));
}

class ChildProcessPreview : public Preview {
public:
    ChildProcessPreview(std::string program, std::string addonPath, unsigned long xWindow)
        : program_(std::move(program))
        , addonPath_(std::move(addonPath))
        , xWindow_(xWindow)
    {
    }
    ~ChildProcessPreview() override { Stop(); }

    void Show(const PreviewValues& values) override
    {
        if (Running() && values == values_)
            return;
        Stop();
        values_ = values;
        Start();
    }

    void Stop() override
    {
        if (!Running())
            return;
        // The hack stops its saver on SIGTERM within a ring or a palette step.
        kill(pid_, SIGTERM);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }

private:
    // Whether the hack still runs; one that has ended is reaped here.
    bool Running()
    {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0)
            pid_ = -1;
        return pid_ > 0;
    }

    void Start()
    {
        char window[32];
        std::snprintf(window, sizeof window, "0x%lx", xWindow_);
        std::vector<std::string> args = { program_, "--root", "--window-id", window,
            "--cycle-speed", std::to_string(values_.cycleSpeed), "--drawing-gap",
            std::to_string(values_.drawingGap), "--drawing-speed",
            std::to_string(values_.drawingSpeed), "--addon", addonPath_ };
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        // Only async-signal-safe calls between fork and exec: this process has threads.
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            // Ends with the thread that forks it, even when that is killed: the event loop's
            // thread, which lives as long as the process. The hack takes SIGTERM as
            // XScreenSaver's stop.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(0);
            // Nothing to read, and nothing to say: what could stop it (the display lost, the
            // add-on gone) stops this process too, which says so once.
            int null = open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid < 0)
            std::fprintf(stderr, "whirlpane: no preview: cannot start it (%s)\n",
                std::strerror(errno));
        pid_ = pid;
    }

    std::string program_;
    std::string addonPath_;
    unsigned long xWindow_;
    PreviewValues values_ {};
    pid_t pid_ = -1;
};

} // namespace

std::unique_ptr<Preview> MakePreview(BView* area, const Addon& addon, std::string* error)
{
    std::string program = ThisProgram();
    if (program.empty()) {
        *error = "cannot find this program to run it";
        return nullptr;
    }
    unsigned long window = platform::EmbedXWindow(area, error);
    if (window == 0)
        return nullptr;
    return std::make_unique<ChildProcessPreview>(program, addon.path, window);
}
