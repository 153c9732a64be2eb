// A headless sway for the tests that draw on Wayland (headless_sway.sh), run for as long as
// this object lives, as an ordinary user where the test runs as root.
#pragma once

#include <sys/types.h>

#include <string>

namespace display_test {

class HeadlessSway {
public:
    // An output of that size ("640x480").
    explicit HeadlessSway(const std::string& size);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool Running() const { return !socket_.empty(); }
    // Why sway does not run: "skip ..." where it cannot here (not installed), or the failure.
    const std::string& Trouble() const { return trouble_; }
    bool Skipped() const { return trouble_.rfind("skip ", 0) == 0; }

    // The Wayland socket's full path, and sway's IPC socket.
    const std::string& Socket() const { return socket_; }
    const std::string& Ipc() const { return ipc_; }

private:
    pid_t script_ = -1;
    int keep_ = -1; // the script's standard input: sway runs until it is closed
    std::string socket_;
    std::string ipc_;
    std::string trouble_;
};

} // namespace display_test
