/*
 * Keeps one mutex-guarded record of how the run ends, shared by the signal thread, the timer
 * threads and the thread inside the event loop. Finish and Fail set the status under the lock,
 * wake the timers and then ask the platform's loop to quit, after which the caller of Run reads
 * Signal and ExitStatus. RaiseSignalAgain belongs after all clean-up, since it can end the
 * process.
 */
#include "Session.h"

#include <platform/EventLoop.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>

namespace {

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Ends the process by `signal` with its default action, from whichever thread calls it.
void DieBy(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    // The stop signals are blocked in threads that inherited the mask, so without this raise()
    // would only leave the signal pending and return.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

} // namespace

Session& Session::Current()
{
    // Never deleted, because the detached threads may still use its lock while the process exits.
    static Session* session = new Session;
    return *session;
}

void Session::CatchSignals()
{
    sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForSignals).detach();
}

void Session::WaitForSignals()
{
    sigset_t set = StopSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        Session& session = Current();
        bool started;
        {
            std::lock_guard<std::mutex> guard(session.lock_);
            // The first signal is kept; a SIGTERM after a SIGINT changes neither this nor the
            // status.
            if (session.signal_ == 0)
                session.signal_ = signal;
            started = session.started_;
        }
        // Before the loop nothing runs that would need stopping, and whatever the program
        // is doing (loading the add-on, reading the settings) may be what holds it up.
        if (!started)
            DieBy(signal);
        session.Finish(128 + signal);
    }
}

void Session::Run(const std::function<void()>& started)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        started_ = true;
        // If the session has ended already, `started` is never called, so callers must cope with
        // whatever it would have set up being absent.
        if (finished_)
            return;
    }
    platform::RunEventLoop(started);
}

void Session::Finish(int status)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!finished_) {
            finished_ = true;
            status_ = status;
        }
        changed_.notify_all();
    }
    platform::QuitEventLoop();
}

void Session::Fail(int status)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A failure replaces a 0 but no earlier failure: after Finish(0), Fail(3) gives 3, and a
        // later Fail(1) leaves it at 3.
        if (!finished_ || status_ == 0) {
            finished_ = true;
            status_ = status;
        }
        changed_.notify_all();
    }
    platform::QuitEventLoop();
}

void Session::StopAfter(double seconds)
{
    if (seconds <= 0)
        return;
    After(seconds, [this] { Finish(0); });
}

void Session::After(double seconds, std::function<void()> then)
{
    std::thread([this, seconds, then = std::move(then)] {
        std::unique_lock<std::mutex> guard(lock_);
        auto deadline = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds));
        // The predicate also catches a session that finished before this wait began; `then` is
        // dropped in that case.
        if (!changed_.wait_until(guard, deadline, [this] { return finished_; })) {
            // Finish and Fail take lock_ themselves, so calling `then` with it held would
            // deadlock.
            guard.unlock();
            then();
        }
    }).detach();
}

int Session::ExitStatus()
{
    std::lock_guard<std::mutex> guard(lock_);
    return status_;
}

int Session::Signal()
{
    std::lock_guard<std::mutex> guard(lock_);
    return signal_;
}

void Session::RaiseSignalAgain()
{
    int signal = Signal();
    if (signal != 0)
        DieBy(signal);
}
