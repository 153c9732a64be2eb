#include "Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

Xvfb::Xvfb(int depth, const std::string& size)
{
    // The read end is close-on-exec: a program started later must not hold it open.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return;
    std::string fd = std::to_string(ready[1]);
    std::string screen = size + "x" + std::to_string(depth);
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
        "-nolisten", "tcp", "-noreset", nullptr };

    // Forked rather than spawned, so that the server is told to go when this program ends in
    // any way, a crash included, not only through the destructor.
    pid_t parent = getpid();
    server_ = fork();
    if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // The write end must survive the exec: Xvfb writes its display number there.
        fcntl(ready[1], F_SETFD, 0);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execvp("Xvfb", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ready[1]);

    // Xvfb writes the number, and a newline, once it takes clients; end of file means it died.
    std::string number;
    char c;
    while (server_ > 0) {
        ssize_t got = read(ready[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        Stop();
        return;
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() { Stop(); }

void Xvfb::Stop()
{
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
    }
    server_ = -1;
}
