// The palette cycler's arithmetic: ramps, fades with their truncation, target colours, and
// the rotation of a ramp through a palette half.

#include "ColorCycle.h"
#include "PaletteLogPresenter.h"
#include "ScriptedRand.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace color_cycle;

rgb_color Rgb(int r, int g, int b)
{
    return { static_cast<uint8>(r), static_cast<uint8>(g), static_cast<uint8>(b), 0 };
}

testing::AssertionResult Same(const rgb_color& actual, const rgb_color& expected)
{
    if (SameColor(actual, expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << int(actual.red) << ", " << int(actual.green) << ", "
                                       << int(actual.blue) << ") != (" << int(expected.red) << ", "
                                       << int(expected.green) << ", " << int(expected.blue) << ")";
}

TEST(ColorCycleTest, RampRisesFromBlackToThePeak)
{
    rgb_color ramp[kRampSize];
    BuildRamp(Rgb(255, 128, 0), ramp);
    EXPECT_TRUE(Same(ramp[0], Rgb(0, 0, 0)));
    EXPECT_TRUE(Same(ramp[1], Rgb(4, 2, 0)));
    EXPECT_TRUE(Same(ramp[31], Rgb(125, 62, 0)));
    EXPECT_TRUE(Same(ramp[62], Rgb(250, 125, 0)));
    EXPECT_TRUE(Same(ramp[63], Rgb(255, 128, 0)));
}

TEST(ColorCycleTest, PeakMovesAlongTheFadeTruncatingTowardZero)
{
    struct Case {
        rgb_color from, to;
        int length, position;
        rgb_color peak;
    };
    const Case cases[] = {
        { Rgb(200, 0, 0), Rgb(100, 0, 0), 100, 1, Rgb(199, 0, 0) },
        { Rgb(10, 0, 0), Rgb(3, 0, 0), 10, 5, Rgb(7, 0, 0) },      // -35 / 10 = -3
        { Rgb(0, 10, 250), Rgb(255, 3, 5), 255, 128, Rgb(128, 7, 128) },
        { Rgb(0, 0, 0), Rgb(9, 200, 17), 200, 0, Rgb(0, 0, 0) },
        { Rgb(0, 0, 0), Rgb(9, 200, 17), 200, 199, Rgb(8, 199, 16) },
    };
    for (const Case& c : cases) {
        Fade fade = StartingFade();
        fade.from = c.from;
        fade.to = c.to;
        fade.length = c.length;
        fade.position = c.position;
        EXPECT_TRUE(Same(PeakColor(fade), c.peak)) << "position " << c.position;
    }
}

TEST(ColorCycleTest, TargetColorsAreFairlyBright)
{
    // Three draws each, in order: red from the low 8 bits, then green and blue with their
    // floors.
    scripted_rand::Script({ 0x1234500 | 10, 7, 300 });
    rgb_color color = DrawTargetColor();
    // red 10; a = 117, green = 117 + 7 mod 139; b = 382 - 10 - 124 = 248, blue = 248 + 300 mod 8.
    EXPECT_TRUE(Same(color, Rgb(10, 124, 252)));
    EXPECT_EQ(scripted_rand::drawn, 3u);

    std::mt19937 generator(99);
    std::vector<int> draws;
    for (int i = 0; i < 30000; i++)
        draws.push_back(static_cast<int>(generator() >> 1));
    draws[0] = 2147483647;
    draws[1] = 0;
    scripted_rand::script.assign(draws.begin(), draws.end());
    for (int i = 0; i < 10000; i++) {
        rgb_color c = DrawTargetColor();
        ASSERT_GE(c.red + c.green, 127);
        ASSERT_GE(c.red + c.green + c.blue, 382);
    }
}

TEST(ColorCycleTest, FadeStartsFromBlackAndRedrawsATargetEqualToTheLast)
{
    rgb_color ramp[kRampSize];
    Fade fade = StartingFade();
    // First target (127, 0, 255): length 255 from black; peak still black at position 0.
    scripted_rand::Script({ 127, 0, 0 });
    AdvanceFade(fade, ramp);
    EXPECT_TRUE(Same(fade.to, Rgb(127, 0, 255)));
    EXPECT_EQ(fade.length, 255);
    EXPECT_EQ(fade.position, 1);
    EXPECT_TRUE(Same(ramp[63], Rgb(0, 0, 0)));

    // Run to the end of the fade: the peak reaches the target exactly.
    while (fade.position < fade.length)
        AdvanceFade(fade, ramp);
    EXPECT_TRUE(Same(ramp[63], Rgb(126, 0, 254)));
    // Next advance: a target equal to the old one is drawn again, then (255, 0, 127).
    scripted_rand::Script({ 127, 0, 0, 255, 0, 0 });
    AdvanceFade(fade, ramp);
    EXPECT_EQ(scripted_rand::drawn, 6u);
    EXPECT_TRUE(Same(fade.from, Rgb(127, 0, 255)));
    EXPECT_TRUE(Same(fade.to, Rgb(255, 0, 127)));
    EXPECT_EQ(fade.length, 128);
    EXPECT_TRUE(Same(ramp[63], Rgb(127, 0, 255)));
}

TEST(ColorCycleTest, RampIsLaidSymmetricallyAtThePhase)
{
    rgb_color ramp[kRampSize];
    BuildRamp(Rgb(252, 126, 63), ramp);
    rgb_color half[kHalfSize] = {};
    LayRamp(ramp, 10, half);
    EXPECT_TRUE(Same(half[9], Rgb(0, 0, 0)));
    EXPECT_TRUE(Same(half[10], Rgb(0, 0, 0)));
    EXPECT_TRUE(Same(half[73], Rgb(252, 126, 63)));
    EXPECT_TRUE(Same(half[74], Rgb(252, 126, 63)));
    // Every entry: position p = (index - phase) mod 128 holds ramp p, or ramp 127 - p.
    for (int phase : { 0, 10, 127 }) {
        LayRamp(ramp, phase, half);
        for (int index = 0; index < kHalfSize; index++) {
            int p = (index - phase + kHalfSize) % kHalfSize;
            EXPECT_TRUE(Same(half[index], ramp[p < 64 ? p : 127 - p])) << phase << " " << index;
        }
    }
}

} // namespace
