#include "ChildSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The C library keeps two real-time signals for itself (thread cancellation and set*id) and
// refuses sigaction on them; an ignored one is inherited through exec all the same, and a
// child that ignores the first cannot cancel its threads. Asked and reset with the system
// call itself, in the kernel's layout of struct sigaction.
void ResetReservedSignal(int signal)
{
#if defined(__x86_64__) || defined(__aarch64__)
    struct KernelSigaction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    };
    KernelSigaction current {};
    if (syscall(SYS_rt_sigaction, signal, nullptr, &current, sizeof current.mask) != 0
        || current.handler != SIG_IGN)
        return;
    KernelSigaction fallback {};
    fallback.handler = SIG_DFL;
    syscall(SYS_rt_sigaction, signal, &fallback, nullptr, sizeof fallback.mask);
#else
    (void)signal;
#endif
}

} // namespace

void ResetSignalsInChild()
{
    for (int signal = 1; signal < NSIG; signal++) {
        struct sigaction current;
        // SIGKILL and SIGSTOP cannot be changed, nor the C library's own signals this way.
        if (sigaction(signal, nullptr, &current) != 0) {
            if (signal != SIGKILL && signal != SIGSTOP)
                ResetReservedSignal(signal);
            continue;
        }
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
