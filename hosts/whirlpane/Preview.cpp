#include "Preview.h"

#include "ChildSignals.h"

#include <Window.h>
#include <platform/Windows.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The program running now, to start again as the hack: its name, for the hack's argv[0],
// and a descriptor of the file itself. The preview runs what the descriptor holds, so that
// it still starts after the file under the name has been removed, or replaced by an upgrade
// while the window is open.
std::string ThisProgram()
{
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return "";
    std::string name(path.data(), static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted))
        name.resize(name.size() - deleted.size());
    return name;
}

// The descriptor a streaming preview's process is given its end of the socket as.
const int kStreamDescriptor = 3;

// Where the preview's process draws: an X window embedded in the settings window, or a
// socket down which it sends its frames to a view that shows them.
struct PreviewTarget {
    unsigned long xWindow = 0;
    PreviewView* view = nullptr;
    BWindow* window = nullptr; // the view's
};

class ChildProcessPreview : public Preview {
public:
    ChildProcessPreview(std::string program, int programFd, std::string addonPath,
        PreviewTarget target)
        : program_(std::move(program))
        , programFd_(programFd)
        , addonPath_(std::move(addonPath))
        , target_(target)
    {
    }
    ~ChildProcessPreview() override
    {
        Stop();
        close(programFd_);
    }

    std::string Show(const PreviewValues& values) override
    {
        if (Running() && values == values_)
            return "";
        Stop();
        values_ = values;
        return Start();
    }

    void Stop() override
    {
        // The reader first: the process sees its socket close, and ends if it has not yet.
        StopReading();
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

    // Empty, or why the preview could not start (said on stderr too).
    std::string Start()
    {
        auto cannot = [](int error) {
            std::string why = std::string("cannot start it (") + std::strerror(error) + ")";
            std::fprintf(stderr, "whirlpane: no preview: %s\n", why.c_str());
            return why;
        };
        std::vector<std::string> args = { program_ };
        int sockets[2] = { -1, -1 };
        if (target_.view != nullptr) {
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
                return cannot(errno);
            args.insert(args.end(), { "--preview-fd", std::to_string(kStreamDescriptor) });
        } else {
            char window[32];
            std::snprintf(window, sizeof window, "0x%lx", target_.xWindow);
            args.insert(args.end(), { "--root", "--window-id", window });
        }
        args.insert(args.end(), { "--cycle-speed", std::to_string(values_.cycleSpeed), "--drawing-gap",
            std::to_string(values_.drawingGap), "--drawing-speed",
            std::to_string(values_.drawingSpeed), "--addon", addonPath_ });
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        // The child tells through this pipe why it could not exec; a pipe closed by the exec
        // says that it did.
        int told[2] = { -1, -1 };
        if (pipe2(told, O_CLOEXEC) != 0) {
            int error = errno;
            if (sockets[0] >= 0) {
                close(sockets[0]);
                close(sockets[1]);
            }
            return cannot(error);
        }

        // Only async-signal-safe calls between fork and exec: this process has threads.
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            // Ends with the thread that forks it, even when that is killed: the event loop's
            // thread, which lives as long as the process. The hack takes SIGTERM as
            // XScreenSaver's stop.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The fork handler does this already. It is repeated here because the hack must hear SIGTERM.
            ResetSignalsInChild();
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
            int tell = told[1];
            if (tell == kStreamDescriptor)
                tell = fcntl(tell, F_DUPFD_CLOEXEC, kStreamDescriptor + 1);
            // Its end of the socket, and nothing else of this process's, goes over.
            if (sockets[1] >= 0) {
                if (sockets[1] == kStreamDescriptor)
                    fcntl(kStreamDescriptor, F_SETFD, 0);
                else if (dup2(sockets[1], kStreamDescriptor) != kStreamDescriptor)
                    _exit(127);
            }
            fexecve(programFd_, argv.data(), environ);
            int failure = errno;
            ssize_t ignored = write(tell, &failure, sizeof failure);
            (void)ignored;
            _exit(127);
        }
        int error = errno;
        close(told[1]);
        if (sockets[1] >= 0)
            close(sockets[1]);
        if (pid > 0) {
            int failure = 0;
            ssize_t got;
            while ((got = read(told[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
            }
            if (got == static_cast<ssize_t>(sizeof failure)) {
                waitpid(pid, nullptr, 0);
                pid = -1;
                error = failure;
            }
        }
        close(told[0]);
        if (pid < 0) {
            if (sockets[0] >= 0)
                close(sockets[0]);
            return cannot(error);
        }
        pid_ = pid;
        if (sockets[0] >= 0) {
            stream_ = sockets[0];
            reader_ = std::thread(&ChildProcessPreview::Read, this);
            pthread_setname_np(reader_.native_handle(), "preview reader");
        }
        return "";
    }

    // On the reader's thread. A stream that breaks its format ends the preview: this end
    // closes, and the process, which sees nobody reading, ends too.
    void Read()
    {
        std::string error = ShowStreamedFrames(stream_, target_.view, target_.window);
        if (!error.empty() && !stopping_) {
            std::fprintf(stderr, "whirlpane: the preview stopped: %s\n", error.c_str());
            shutdown(stream_, SHUT_RDWR);
        }
    }

    void StopReading()
    {
        if (stream_ < 0)
            return;
        // Wakes the reader from its wait, and tells the process that nobody reads any more.
        // A frame cut short by this is no fault of the stream's.
        stopping_ = true;
        shutdown(stream_, SHUT_RDWR);
        reader_.join();
        close(stream_);
        stream_ = -1;
        stopping_ = false;
    }

    std::string program_;
    const int programFd_;
    std::string addonPath_;
    const PreviewTarget target_;
    PreviewValues values_ {};
    pid_t pid_ = -1;
    int stream_ = -1;
    std::thread reader_;
    std::atomic<bool> stopping_ { false };
};

} // namespace

PreviewView::PreviewView(BRect frame)
    : BView(frame, "preview frames", B_FOLLOW_ALL, B_WILL_DRAW)
{
    SetViewColor({ 0, 0, 0, 255 });
}

std::string ShowStreamedFrames(int stream, PreviewView* view, BWindow* window)
{
    // How long a frame waits for the window. The thread holding it may be waiting for this
    // one to end (a preview's Stop): past this the frame is left to the window's next
    // drawing instead.
    const bigtime_t kDrawWait = 20000;
    platform::IndexedFrame frame;
    std::string error;
    while (platform::ReadIndexedFrame(stream, &frame, &error)) {
        view->Receive(&frame);
        status_t locked = window->LockWithTimeout(kDrawWait);
        if (locked == B_OK) {
            view->DrawFrame();
            window->Unlock();
        } else if (locked == B_TIMED_OUT) {
            window->Invalidate();
        }
    }
    return error;
}

void PreviewView::Receive(platform::IndexedFrame* frame)
{
    std::lock_guard<std::mutex> lock(lock_);
    width_ = frame->width;
    height_ = frame->height;
    indices_.swap(frame->indices);
    std::copy(std::begin(frame->colours), std::end(frame->colours), colours_);
}

void PreviewView::DrawFrame()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (width_ < 1 || height_ < 1)
        return;
    // The whole picture, its shape kept, centred with black around it.
    BRect bounds = Bounds();
    float across = bounds.Width() + 1;
    float down = bounds.Height() + 1;
    float scale = std::min(across / width_, down / height_);
    float width = std::floor(width_ * scale);
    float height = std::floor(height_ * scale);
    float left = std::floor((across - width) / 2);
    float top = std::floor((down - height) / 2);
    BRect picture(left, top, left + width - 1, top + height - 1);
    SetLowColor(ViewColor());
    if (left > 0) {
        FillRect(BRect(0, 0, left - 1, bounds.bottom), B_SOLID_LOW);
        FillRect(BRect(picture.right + 1, 0, bounds.right, bounds.bottom), B_SOLID_LOW);
    }
    if (top > 0) {
        FillRect(BRect(0, 0, bounds.right, top - 1), B_SOLID_LOW);
        FillRect(BRect(0, picture.bottom + 1, bounds.right, bounds.bottom), B_SOLID_LOW);
    }
    platform::DrawIndexedPixels(this, picture, indices_.data(), width_, height_, colours_);
}

void PreviewView::Draw(BRect)
{
    DrawFrame();
}

std::unique_ptr<Preview> MakePreview(BView* area, const Addon& addon, std::string* error)
{
    std::string program = ThisProgram();
    int programFd = open("/proc/self/exe", O_PATH | O_CLOEXEC);
    if (program.empty() || programFd < 0) {
        if (programFd >= 0)
            close(programFd);
        *error = "cannot find this program to run it";
        return nullptr;
    }
    if (area->Window() == nullptr) {
        close(programFd);
        *error = "its area is in no window";
        return nullptr;
    }
    PreviewTarget target;
    std::string noWindow;
    target.xWindow = platform::EmbedXWindow(area, &noWindow);
    if (target.xWindow == 0) {
        // No window to embed (Wayland): the frames come to a view of this window instead.
        target.view = new PreviewView(area->Bounds());
        area->AddChild(target.view);
        target.window = area->Window();
    }
    return std::make_unique<ChildProcessPreview>(program, programFd, addon.path, target);
}
