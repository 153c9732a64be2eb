/*
 * Runs an X server for the whole test program and looks at it through command-line tools. SetUp
 * must come first: it puts the server's name in DISPLAY, which the commands that RunCommand starts
 * inherit. Capture and FindWindow parse what RunCommand returns, and its empty string for a failed
 * command becomes false in the one and an empty id in the other.
 */
#include "XServer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace display_test {

void XServerEnvironment::SetUp()
{
    server_ = std::make_unique<Xvfb>(24);
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start (is the xvfb package installed?)";
    setenv("DISPLAY", server_->Display().c_str(), 1);
}

void XServerEnvironment::TearDown() { server_.reset(); }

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
    // Takes the single whitespace byte that ends the header; >> would also swallow pixel bytes
    // that happen to be whitespace.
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
