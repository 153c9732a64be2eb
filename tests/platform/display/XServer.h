// A private X server for the tests that show real windows, and the tools that look at it:
// screenshots with ImageMagick, windows found and moved with xdotool.
#pragma once

#include <GraphicsDefs.h>

#include <gtest/gtest.h>

#include "Xvfb.h"

#include <memory>
#include <string>
#include <vector>

namespace display_test {

// Starts Xvfb with a 1280 x 1024 screen of 24 bits before the first test and points DISPLAY
// at it.
class XServerEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<Xvfb> server_;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8> rgb;

    rgb_color At(int x, int y) const
    {
        const uint8* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return rgb_color { pixel[0], pixel[1], pixel[2], 255 };
    }
};

// A screenshot of a window ("root" for the whole screen), as `import -window` takes it.
bool Capture(const std::string& window, Image* image);

// The command's standard output; empty when it fails.
std::string RunCommand(const std::string& command);

// The id of the mapped window with this exact title, or "" when there is none.
std::string FindWindow(const std::string& title);

} // namespace display_test
