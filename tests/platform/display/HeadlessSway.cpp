/*
 * Runs a shell script in a child process and ties its life to this object through two pipes. The
 * constructor blocks until the script prints one line, which either begins with "ready" and names
 * the two sockets or becomes the trouble text. The destructor closes the script's input first and
 * only then waits, since the script runs until that input ends.
 */
#include "HeadlessSway.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace display_test {

HeadlessSway::HeadlessSway(const std::string& size)
{
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        trouble_ = "cannot make pipes";
        return;
    }
    script_ = fork();
    if (script_ == 0) {
        // Not told to stop by a signal: the end of its input lets it remove what it made.
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl("/bin/bash", "bash", WHIRLPANE_HEADLESS_SWAY, size.c_str(), nullptr);
        _exit(127);
    }
    // The parent drops its copies of the child's ends: with out[1] still open here, a script that
    // died silently would leave the read below waiting forever.
    close(in[0]);
    close(out[1]);
    keep_ = in[1];
    if (script_ < 0) {
        close(out[0]);
        trouble_ = "cannot start headless_sway.sh";
        return;
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "ready") {
        words >> socket_ >> ipc_;
        return;
    }
    trouble_ = line.empty() ? "headless_sway.sh said nothing" : line;
}

HeadlessSway::~HeadlessSway()
{
    if (keep_ >= 0)
        close(keep_);
    if (script_ > 0) {
        int status;
        waitpid(script_, &status, 0);
    }
}

} // namespace display_test
