#include <platform/EventLoop.h>

#include "app/UILoop.h"

#include "video/Backend.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

UIClient::~UIClient() = default;

namespace {

// While video is in use and the loop cannot sleep on the display's connection (Wayland, or
// X before the first window), it reads SDL's events at least this often, even when no client
// has anything due: the display only tells SDL about input when SDL asks. A client due within the
// longer interval reads them on its own turn instead, which spares the loop a wake-up of its
// own between a screen's frames.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr auto kLongestEventInterval = std::chrono::milliseconds(20);

constexpr const char* kWindowClass = "whirlpane";

std::atomic<bool> gLeftToProcessEnd { false };

// A piece of work handed to the UI thread by another thread, which waits for `done`.
struct Task {
    const std::function<void()>* work;
    bool done = false;
};

class UILoop {
public:
    // Never destroyed: exit() may be called on the UI thread itself (Xlib's default error
    // handler does) while other threads wait on the loop's condition variables, which could
    // then not be destroyed. At exit the internal thread is stopped instead.
    static UILoop& Get()
    {
        static UILoop* loop = [] {
            auto* made = new UILoop;
            std::atexit([] { Get().Shutdown(); });
            return made;
        }();
        return *loop;
    }

    void Shutdown();

    void Run(const std::function<void()>& work);
    bool OnUIThread();
    void RunHostLoop(const std::function<void()>& started);
    void Quit();
    void SetInputHandler(std::function<void()> handler);
    void SetLostHandler(std::function<void()> handler);

    // The UI thread's own state, touched on the UI thread only.
    void AddClient(UIClient* client) { clients_.push_back(client); }
    void RemoveClient(UIClient* client) { std::erase(clients_, client); }
    bool AcquireVideo(std::string* error);
    void ReleaseVideo();
    void WaitOnDisplayOf(SDL_Window* window);
    void NotifyInput() { inputSeen_ = true; }
    void NotifyLost() { lossSeen_ = true; }

private:
    // Serves tasks, events and clients until stop() holds. `lock` is held on entry and exit.
    template <typename Stop>
    void Serve(std::unique_lock<std::mutex>& lock, Stop stop);
    UIClock::time_point Turn();
    void SleepOnDisplay(UIClock::time_point until);
    void Wake();
    void DeliverNotices();
    void StartInternalThread();
    void InternalMain();

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable taskDone_;
    std::condition_variable quit_;
    std::deque<Task*> tasks_;
    std::thread::id owner_; // the UI thread; a default id while there is none
    std::thread internal_;
    bool stopInternal_ = false;
    bool quitRequested_ = false;

    std::mutex handlerLock_;
    std::function<void()> inputHandler_;
    std::function<void()> lostHandler_;

    std::vector<UIClient*> clients_;
    int videoUsers_ = 0;
    // While set, the loop sleeps on the display's connection and on wakeFd_, which work
    // from other threads pokes, instead of on wake_: it then wakes for input as it comes.
    DisplayWait watched_;
    int wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int hostLoopDepth_ = 0;
    bool inputSeen_ = false;
    bool lossSeen_ = false;
};

void UILoop::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopInternal_ = true;
        Wake();
    }
    if (!internal_.joinable())
        return;
    // exit() called on the UI thread itself cannot wait for it.
    if (internal_.get_id() == std::this_thread::get_id())
        internal_.detach();
    else
        internal_.join();
}

void UILoop::Run(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> lock(lock_);
    if (owner_ == std::this_thread::get_id()) {
        lock.unlock();
        work();
        return;
    }
    if (owner_ == std::thread::id())
        StartInternalThread();

    Task task { &work };
    tasks_.push_back(&task);
    Wake();
    taskDone_.wait(lock, [&task] { return task.done; });
}

bool UILoop::OnUIThread()
{
    std::lock_guard<std::mutex> lock(lock_);
    return owner_ == std::this_thread::get_id();
}

void UILoop::RunHostLoop(const std::function<void()>& started)
{
    std::unique_lock<std::mutex> lock(lock_);
    std::thread::id self = std::this_thread::get_id();
    if (owner_ == std::thread::id())
        owner_ = self;

    if (owner_ != self) {
        // Another thread serves; this one only waits to be told to return.
        if (started) {
            lock.unlock();
            started();
            lock.lock();
        }
        quit_.wait(lock, [this] { return quitRequested_; });
        quitRequested_ = false;
        return;
    }

    hostLoopDepth_++;
    if (started) {
        lock.unlock();
        started();
        lock.lock();
    }
    Serve(lock, [this] { return quitRequested_; });
    quitRequested_ = false;
    hostLoopDepth_--;

    // With nothing open the role goes back, so that a later user is served by the internal
    // thread rather than waiting for this one to run its loop again.
    if (hostLoopDepth_ == 0 && clients_.empty() && videoUsers_ == 0) {
        // SDL keeps some memory per thread (its error text) that only this frees.
        SDL_TLSCleanup();
        owner_ = std::thread::id();
        if (!tasks_.empty())
            StartInternalThread();
    }
}

void UILoop::Quit()
{
    std::lock_guard<std::mutex> lock(lock_);
    quitRequested_ = true;
    Wake();
    quit_.notify_all();
}

void UILoop::SetInputHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(handlerLock_);
    inputHandler_ = std::move(handler);
}

void UILoop::SetLostHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(handlerLock_);
    lostHandler_ = std::move(handler);
}

template <typename Stop>
void UILoop::Serve(std::unique_lock<std::mutex>& lock, Stop stop)
{
    for (;;) {
        while (!tasks_.empty()) {
            Task* task = tasks_.front();
            tasks_.pop_front();
            lock.unlock();
            (*task->work)();
            lock.lock();
            // The poster may return as soon as it sees this: the task is not touched again.
            task->done = true;
            taskDone_.notify_all();
        }
        if (stop())
            return;

        lock.unlock();
        UIClock::time_point next = Turn();
        lock.lock();

        if (!tasks_.empty() || stop())
            continue;
        if (watched_.fd >= 0) {
            lock.unlock();
            SleepOnDisplay(next);
            lock.lock();
        } else if (next == UIClock::time_point::max()) {
            wake_.wait(lock);
        } else {
            wake_.wait_until(lock, next);
        }
    }
}

void UILoop::Wake()
{
    wake_.notify_all();
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        // Only a full counter refuses, and then the loop has a wake-up waiting anyway.
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
    }
}

void UILoop::SleepOnDisplay(UIClock::time_point until)
{
    // Input already read off the connection (by Xlib or XCB, with the reply to a request of
    // this turn or while a flush waited for the server), or that SDL made of it, would not
    // show on the connection: another turn first. This flushes, then takes in whatever
    // waits on the connection, without blocking.
    if (CurrentBackend().eventsQueued(watched_.connection)
        || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    pollfd fds[2] = { { watched_.fd, POLLIN, 0 }, { wakeFd_, POLLIN, 0 } };
    timespec timeout {};
    timespec* bound = nullptr;
    if (until != UIClock::time_point::max()) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - UIClock::now());
        if (left.count() > 0) {
            timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
        }
        bound = &timeout;
    }
    ppoll(fds, 2, bound, nullptr);
    uint64_t count;
    [[maybe_unused]] ssize_t taken = read(wakeFd_, &count, sizeof count);
    // A connection that fails is for Xlib to report at the next turn; the loop looks at
    // its events by the clock again meanwhile, rather than spin on it.
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        watched_ = {};
}

UIClock::time_point UILoop::Turn()
{
    // A client may open or close windows from inside its own calls (a host's handler that
    // closes a window on the spot): walk a copy, and skip the clients that left meanwhile.
    std::vector<UIClient*> clients;
    auto forEachClient = [&](auto call) {
        clients = clients_;
        for (UIClient* client : clients) {
            if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
                call(client);
        }
    };

    if (videoUsers_ > 0) {
        SDL_Event event;
        while (videoUsers_ > 0 && SDL_PollEvent(&event))
            forEachClient([&event](UIClient* client) { client->HandleEvent(event); });
    }

    UIClock::time_point now = UIClock::now();
    UIClock::time_point next = UIClock::time_point::max();
    forEachClient([&](UIClient* client) { next = std::min(next, client->Tick(now)); });
    if (videoUsers_ > 0 && watched_.fd < 0 && next > now + kLongestEventInterval)
        next = now + kEventInterval;

    // The saver's screen reports input and the loss of its window here, after every client
    // is done with its event.
    DeliverNotices();
    return next;
}

void UILoop::DeliverNotices()
{
    for (auto [seen, handlerOf] : { std::pair { &inputSeen_, &inputHandler_ },
             std::pair { &lossSeen_, &lostHandler_ } }) {
        if (!*seen)
            continue;
        *seen = false;
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> lock(handlerLock_);
            handler = *handlerOf;
        }
        if (handler)
            handler();
    }
}

void UILoop::StartInternalThread()
{
    // Called with lock_ held; the new thread starts serving once the caller lets go of it.
    internal_ = std::thread(&UILoop::InternalMain, this);
    owner_ = internal_.get_id();
}

void UILoop::InternalMain()
{
    pthread_setname_np(pthread_self(), "ui");
    std::unique_lock<std::mutex> lock(lock_);
    Serve(lock, [this] { return stopInternal_; });
    SDL_TLSCleanup();
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// With no session bus to find, libdbus starts one for SDL (dbus-launch's autolaunch on an X
// display), and that bus outlives the process: a saver started many times a day would leave
// a dbus-daemon behind each time. Any address set stops the autolaunch; one that names no
// bus leaves SDL without D-Bus, which a saver does not need. A bus the user has is used.
void KeepSessionBusFromStarting()
{
    if (IsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus's own default before it autolaunches: $XDG_RUNTIME_DIR/bus, the user's socket.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus;
    if (runtime != nullptr && runtime[0] == '/'
        && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)
        && bus.st_uid == getuid())
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

bool UILoop::AcquireVideo(std::string* error)
{
    if (videoUsers_ > 0) {
        videoUsers_++;
        return true;
    }

    // The host deals with its signals itself (XScreenSaver stops a hack with SIGTERM), and a
    // screen saver has no reason to hold off the system's own blanking.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Every window of the process carries the command's class (X's WM_CLASS, Wayland's app
    // id), the name of its desktop entry, rather than the file name it was started by: the
    // add-on runs as a program under any name. SDL reads these when its video starts; a
    // class the user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    KeepSessionBusFromStarting();
    if (!StartVideoBackend(error))
        return false;

    if (!SoftwareRenderingKnown() && MachineHasGraphicsDevice()) {
        // Asking OpenGL who draws leaves Mesa's driver loaded, and with llvmpipe a few dozen
        // idle threads of its own, for as long as SDL's connection to the display lasts. A
        // fresh connection sheds them.
        UseSoftwareRendering();
        if (!RestartVideoBackend(error))
            return false;
    }
    // On X the window's surface is then the window's own shared-memory image. Wayland has
    // no such surface in SDL: a window's surface is always a texture of a GL renderer
    // there, on Mesa's software EGL where there is no GPU, and the hint would leave windows
    // with no surface at all.
    if (UseSoftwareRendering() && !WindowSurfaceNeedsGL())
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    videoUsers_ = 1;
    return true;
}

void UILoop::ReleaseVideo()
{
    if (videoUsers_ > 0 && --videoUsers_ == 0) {
        watched_ = {};
        StopVideoBackend();
    }
}

void UILoop::WaitOnDisplayOf(SDL_Window* window)
{
    if (wakeFd_ < 0 || videoUsers_ == 0)
        return;
    DisplayWait wait = CurrentBackend().waitOn(window);
    if (wait.fd >= 0)
        watched_ = wait;
}

} // namespace

void RunEventLoop(const std::function<void()>& started)
{
    UILoop::Get().RunHostLoop(started);
}

void QuitEventLoop()
{
    UILoop::Get().Quit();
}

void SetUserInputHandler(std::function<void()> handler)
{
    UILoop::Get().SetInputHandler(std::move(handler));
}

void SetScreenLostHandler(std::function<void()> handler)
{
    UILoop::Get().SetLostHandler(std::move(handler));
}

void RunOnUIThread(const std::function<void()>& work)
{
    UILoop::Get().Run(work);
}

bool IsUIThread()
{
    return UILoop::Get().OnUIThread();
}

void LeaveDisplayToProcessEnd()
{
    gLeftToProcessEnd.store(true);
}

bool DisplayLeftToProcessEnd()
{
    return gLeftToProcessEnd.load();
}

void WaitOnDisplayOf(SDL_Window* window)
{
    UILoop::Get().WaitOnDisplayOf(window);
}

void AddUIClient(UIClient* client)
{
    UILoop::Get().AddClient(client);
}

void RemoveUIClient(UIClient* client)
{
    UILoop::Get().RemoveClient(client);
}

bool WindowSurfaceNeedsGL()
{
    return CurrentBackend().surfaceNeedsGL;
}

bool AcquireVideo(std::string* error)
{
    return UILoop::Get().AcquireVideo(error);
}

void ReleaseVideo()
{
    UILoop::Get().ReleaseVideo();
}

void NotifyUserInput()
{
    UILoop::Get().NotifyInput();
}

void NotifyScreenLost()
{
    UILoop::Get().NotifyLost();
}

} // namespace platform
