#include "ChildSignals.h"

#include <pthread.h>
#include <signal.h>

void ResetSignalsInChild()
{
    for (int signal = 1; signal < NSIG; signal++) {
        struct sigaction current;
        // The C library's own signals and SIGKILL and SIGSTOP cannot be asked or changed.
        if (sigaction(signal, nullptr, &current) != 0)
            continue;
        // A caught signal goes back to its default at exec; an ignored one stays ignored.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) {
            struct sigaction fallback = {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset(&fallback.sa_mask);
            sigaction(signal, &fallback, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void StartChildrenWithCleanSignals()
{
    // posix_spawn, vfork and a bare clone run no fork handlers: only children made by fork()
    // are covered (ours, and D-Bus's helpers among the libraries').
    pthread_atfork(nullptr, nullptr, ResetSignalsInChild);
}
