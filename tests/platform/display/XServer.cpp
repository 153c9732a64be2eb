#include "XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace display_test {

void XServerEnvironment::SetUp()
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::string fd = std::to_string(ready[1]);
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
        "-nolisten", "tcp", "-noreset", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr,
        const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        server_ = -1;
        FAIL() << "cannot start Xvfb (is the xvfb package installed?)";
    }

    // Xvfb writes its display number once it takes clients.
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

void XServerEnvironment::TearDown()
{
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    int status;
    waitpid(server_, &status, 0);
}

std::string RunCommand(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    return pclose(pipe) == 0 ? output : "";
}

bool Capture(const std::string& window, Image* image)
{
    std::string ppm = RunCommand("import -window " + window + " -depth 8 ppm:-");
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> image->width >> image->height >> maximum;
    if (magic != "P6" || maximum != 255 || image->width <= 0 || image->height <= 0)
        return false;
    in.get();
    size_t size = static_cast<size_t>(image->width) * image->height * 3;
    size_t start = static_cast<size_t>(in.tellg());
    if (ppm.size() < start + size)
        return false;
    image->rgb.assign(ppm.begin() + start, ppm.begin() + start + size);
    return true;
}

std::string FindWindow(const std::string& title)
{
    std::istringstream ids(RunCommand("xdotool search --onlyvisible --name '^" + title + "$'"));
    std::string id;
    ids >> id;
    return id;
}

} // namespace display_test
