// A private Xvfb for a test or a benchmark: one screen of the given depth, 1280 x 1024 unless
// another size is asked for. The
// server picks a free display number itself (-displayfd), so that programs running side by
// side each get their own.
#pragma once

#include <sys/types.h>

#include <string>

class Xvfb {
public:
    explicit Xvfb(int depth = 24, const std::string& size = "1280x1024");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N" once the server takes clients; empty when it could not start.
    const std::string& Display() const { return display_; }

private:
    void Stop();

    pid_t server_ = -1;
    std::string display_;
};
