// Runs a program as its child and appends how it ended to a file: "exited N" or "killed by
// SIGNAME". SIGTERM, SIGINT and SIGHUP sent to this process are passed on to the child, so that
// a host that stops its hack by signal stops the program itself.
//   record-exit FILE PROGRAM [ARGUMENT...]
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t gChild = 0;

void PassOn(int signal)
{
    if (gChild > 0)
        kill(gChild, signal);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: record-exit FILE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int passed[] = { SIGTERM, SIGINT, SIGHUP };
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : passed)
        sigaddset(&blocked, signal);
    // Held until the child's pid is known; the child starts with the mask it was given.
    sigset_t given;
    sigprocmask(SIG_BLOCK, &blocked, &given);
    pid_t child = fork();
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &given, nullptr);
        execv(argv[2], argv + 2);
        std::fprintf(stderr, "record-exit: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    if (child < 0)
        return 1;
    gChild = child;
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigemptyset(&action.sa_mask);
    for (int signal : passed)
        sigaction(signal, &action, nullptr);
    sigprocmask(SIG_SETMASK, &given, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    FILE* file = std::fopen(argv[1], "a");
    if (file == nullptr)
        return 1;
    if (WIFEXITED(status))
        std::fprintf(file, "%d exited %d\n", static_cast<int>(child), WEXITSTATUS(status));
    else
        std::fprintf(file, "%d killed by SIG%s\n", static_cast<int>(child),
            sigabbrev_np(WTERMSIG(status)));
    std::fclose(file);
    return 0;
}
