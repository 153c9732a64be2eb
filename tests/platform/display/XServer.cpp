#include "XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace display_test {

pid_t StartXvfb(const std::string& screen, std::string* display)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    std::string fd = std::to_string(ready[1]);
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
        "-nolisten", "tcp", "-noreset", nullptr };

    // Forked rather than spawned, so that the server is told to go when the test program
    // ends in any way, a crash included, not only through TearDown.
    pid_t parent = getpid();
    pid_t server = fork();
    if (server < 0) {
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(ready[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execvp("Xvfb", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ready[1]);

    // Xvfb writes its display number once it takes clients.
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        StopXvfb(server);
        return -1;
    }
    *display = ":" + number;
    return server;
}

void StopXvfb(pid_t server)
{
    if (server <= 0)
        return;
    kill(server, SIGTERM);
    int status;
    waitpid(server, &status, 0);
}

void XServerEnvironment::SetUp()
{
    std::string display;
    server_ = StartXvfb("1280x1024x24", &display);
    ASSERT_GT(server_, 0) << "Xvfb did not start (is the xvfb package installed?)";
    setenv("DISPLAY", display.c_str(), 1);
}

void XServerEnvironment::TearDown()
{
    StopXvfb(server_);
    server_ = -1;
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
