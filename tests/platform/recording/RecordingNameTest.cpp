// The recording's format from its file name, with the one rule the command line and the
// recorder go by.

#include <platform/RecordingName.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::EndsWith;
using platform::RecordingFormat;
using platform::RecordingFormatOf;

struct NameCase {
    std::string path;
    std::optional<RecordingFormat> format;
};

TEST(RecordingNameTest, TheNameBeforeTheExtensionMakesARecording)
{
    const NameCase cases[] = {
        { "a.gif", RecordingFormat::kGif },
        { "A.GIF", RecordingFormat::kGif },
        { "dir/x.WebM", RecordingFormat::kWebm },
        { "/tmp/out.png", RecordingFormat::kPng },
        { "dir.gif/out.png", RecordingFormat::kPng },
        // Only the extension: a hidden file, not a recording.
        { ".gif", std::nullopt },
        { "out/.webm", std::nullopt },
        { "/.png", std::nullopt },
        { "gif", std::nullopt },
        { "a.gif/", std::nullopt },
        { "a.gif.txt", std::nullopt },
        { "a.jpeg", std::nullopt },
        { "", std::nullopt },
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecordingFormatOf(c.path), c.format);
    }
}

TEST(RecordingNameTest, EndsWithNeedsSomethingBeforeTheSuffixInEitherCase)
{
    EXPECT_TRUE(EndsWith("x.GIF", ".gif"));
    EXPECT_TRUE(EndsWith("x.gif", ".GIF"));
    EXPECT_FALSE(EndsWith(".gif", ".gif"));
    EXPECT_FALSE(EndsWith("gif", ".gif"));
    EXPECT_FALSE(EndsWith("x.gif ", ".gif"));
}

} // namespace
