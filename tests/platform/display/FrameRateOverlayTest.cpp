// The frame rate as hacks show it with --fps: frames counted over about a second, shown as
// "FPS: 50.0" in an image made again only when the text or its size changes.
#include "FrameRateOverlay.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(FrameRateOverlayTest, CountsTheFramesOfTheLastSecondAndRendersOnlyOnChange)
{
    platform::FrameRateOverlay overlay;
    const platform::UIClock::time_point start {};
    // Fifty frames a second: the first one starts the count.
    for (int frame = 0; frame <= 50; frame++)
        overlay.FrameShown(start + milliseconds(20 * frame));
    EXPECT_FALSE(overlay.Update(start + milliseconds(990), 480)) << "less than a second";
    EXPECT_EQ(overlay.Get(), nullptr);

    ASSERT_TRUE(overlay.Update(start + milliseconds(1000), 480));
    EXPECT_EQ(overlay.Shown(), "FPS: 50.0");
    ASSERT_NE(overlay.Get(), nullptr) << "no font to draw with";
    const SDL_Surface* image = overlay.Get()->image;
    uint64 version = overlay.Get()->version;
    EXPECT_GT(image->w, image->h);
    EXPECT_LT(image->h, 40) << "small text";

    // The next second, at thirty frames a second.
    for (int frame = 1; frame <= 30; frame++)
        overlay.FrameShown(start + milliseconds(1000 + 33 * frame));
    EXPECT_FALSE(overlay.Update(start + milliseconds(1500), 480));
    EXPECT_EQ(overlay.Get()->version, version) << "drawn again with nothing new";
    ASSERT_TRUE(overlay.Update(start + milliseconds(2000), 480));
    EXPECT_EQ(overlay.Shown(), "FPS: 30.0");
    EXPECT_NE(overlay.Get()->version, version);

    // A larger window, larger text.
    int height = overlay.Get()->image->h;
    EXPECT_TRUE(overlay.Update(start + milliseconds(2100), 1080));
    EXPECT_GT(overlay.Get()->image->h, height);
}

} // namespace
