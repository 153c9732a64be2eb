/*
 * Starts a command as a child process that is cut off from the user's own settings: its home,
 * configuration and data directories lie in the given temporary directory, and its output goes to
 * a file. The environment is copied and edited, the argument and environment arrays are built from
 * it, and then the process is spawned. The caller gets the process id, or -1, and has to wait for
 * the child itself.
 */
#include "CommandProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace display_test {

pid_t StartCommand(const TempDir& home, std::vector<std::string> args, bool display,
    const std::string& output, const std::string& leakSuppressions, const std::string& program,
    bool leakCheck)
{
    std::vector<std::string> env;
    for (char** variable = environ; *variable != nullptr; variable++) {
        std::string entry = *variable;
        std::string name = entry.substr(0, entry.find('='));
        // Variables set again below are dropped first, so that no name occurs twice with the
        // inherited value in front.
        if (name == "HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME"
            || name == "ASAN_OPTIONS" || name == "LSAN_OPTIONS"
            || (!display
                && (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XDG_RUNTIME_DIR")))
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string("ASAN_OPTIONS=fast_unwind_on_malloc=0")
        + (leakCheck ? "" : ":detect_leaks=0"));
    env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + leakSuppressions);
    env.push_back("HOME=" + home.Path(""));
    env.push_back("XDG_CONFIG_HOME=" + home.Path("config"));
    env.push_back("XDG_DATA_HOME=" + home.Path("data"));
    args.insert(args.begin(), program);
    args.push_back("--addon");
    args.push_back(WHIRLPANE_ADDON_PATH);

    std::vector<char*> argv, envp;
    // The arrays point into the strings, so args and env must not change from here until the
    // spawn.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // A signal mask and ignored signals survive exec; without this reset the child could be deaf
    // to SIGINT or SIGTERM.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

} // namespace display_test
