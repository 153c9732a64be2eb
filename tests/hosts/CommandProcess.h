// The whirlpane command started from a test as a shell starts it in the foreground: nothing
// blocked, SIGINT and SIGTERM at their default actions, with a home of its own.
#pragma once

#include "DisplayTestSupport.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace display_test {

// Starts WHIRLPANE_PROGRAM (or `program`, a copy of it) with `args` and "--addon
// WHIRLPANE_ADDON_PATH", HOME and the XDG folders in `home`, stdout and stderr both into
// `output`, and the sanitizers' options with the leak suppressions in `leakSuppressions`.
// Without `display` it sees no display; without `leakCheck` a sanitized build looks for no
// leaks (LeakSanitizer fails a traced process). Returns its pid, or -1 if it could not be
// started.
pid_t StartCommand(const TempDir& home, std::vector<std::string> args, bool display,
    const std::string& output, const std::string& leakSuppressions,
    const std::string& program = WHIRLPANE_PROGRAM, bool leakCheck = true);

} // namespace display_test
