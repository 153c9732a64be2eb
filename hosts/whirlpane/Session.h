// One run of the host's event loop, and what ends it: the user, a time limit, the work being
// done, or a signal. SIGINT, SIGTERM and SIGHUP are taken by a dedicated thread, so that
// the saver can be stopped properly (threads joined, screens closed) before the process
// goes; main raises the signal again afterwards with its default action. A signal that comes
// before the loop has started ends the process at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Session {
public:
    static Session& Current();

    // Call first in main, before any thread starts, so every thread inherits the mask.
    static void CatchSignals();

    // Runs the platform's event loop on this thread; `started` runs once it serves.
    void Run(const std::function<void()>& started);

    // Ends the loop, with this exit status unless another one came first. Any thread.
    void Finish(int status);
    // Ends the loop with this failing status, also over a 0 that came first: a run that could
    // not start is not made a success by its time limit or a key that ended it meanwhile.
    void Fail(int status);
    // Ends the loop after so many seconds (0: no limit).
    void StopAfter(double seconds);
    // Calls `then` on a separate thread after so many seconds, unless the loop has ended.
    void After(double seconds, std::function<void()> then);

    int ExitStatus();
    // The signal that ended the session, or 0.
    int Signal();
    // Raises the signal that ended the session again, with its default action.
    void RaiseSignalAgain();

private:
    Session() = default;
    static void WaitForSignals();

    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false; // the event loop has been entered
    bool finished_ = false;
    int status_ = 0;
    int signal_ = 0;
};
