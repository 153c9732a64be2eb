// The WebM container around frames of chosen sizes: each size crosses a boundary of the
// container's size numbers (a block of 127 bytes no longer fits one byte, 127 in one byte
// being reserved for "unknown"; 16383 likewise in two), and FFmpeg must find every frame
// whole, of its size, in a file that follows Matroska's rules.
#include "DisplayTestSupport.h"
#include "WebmMuxer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace display_test;

namespace {

std::string Output(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

TEST(WebmMuxerTest, FramesOfSizesAcrossTheSizeNumbersBoundariesAreFoundWhole)
{
    // A frame's block is 4 bytes longer than the frame: 123 makes a block of 127, 16379 one
    // of 16383. The few frames about each boundary, and one so large that the cluster around
    // it needs a size of 3 bytes.
    std::vector<size_t> sizes;
    for (size_t around : { size_t(123), size_t(16379) }) {
        for (size_t size = around - 3; size <= around + 3; size++)
            sizes.push_back(size);
    }
    sizes.push_back(1);
    sizes.push_back(2100000);

    TempDir dir;
    std::string path = dir.Path("sizes.webm");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    constexpr int64 kFrame = 50000000; // 20 a second
    platform::WebmMuxer muxer;
    std::string error;
    ASSERT_TRUE(muxer.Start(fd, 640, 480, kFrame, kFrame * int64(sizes.size()), &error)) << error;
    for (size_t i = 0; i < sizes.size(); i++) {
        std::vector<uint8> frame(sizes[i], static_cast<uint8>(i + 1));
        ASSERT_TRUE(muxer.AddFrame(frame.data(), frame.size(), kFrame * int64(i), i % 5 == 0, &error))
            << error;
    }
    ASSERT_TRUE(muxer.Finish(kFrame * int64(sizes.size()), &error)) << error;
    close(fd);

    std::istringstream found(Output("ffprobe -v quiet -select_streams v:0 -show_entries packet=size"
                                    " -of csv=p=0 '" + path + "'"));
    std::vector<size_t> seen;
    for (size_t size; found >> size;)
        seen.push_back(size);
    EXPECT_EQ(seen, sizes);
    EXPECT_EQ(Output("python3 '" WHIRLPANE_WEBM_CHECK "' '" + path + "' 2>&1 | grep -v 'every size known'"),
        "");
}

} // namespace
