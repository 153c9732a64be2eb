// Properties of the coordinate transforms.

#include "FunctionInspector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double DistanceFrom(float cx, float cy, float x, float y)
{
    return std::hypot(static_cast<double>(x) - cx, static_cast<double>(y) - cy);
}

TEST(TransformsTest, TwistKeepsTheDistanceAndIgnoresAmountAndSpin)
{
    Twist twist(300, 200, 1, 0.1f);
    Twist other(300, 200, 9.5f, -1.9f);
    for (auto [x, y] : { std::pair { 300.0f, 260.0f }, { 0.0f, 0.0f }, { 639.0f, 479.0f }, { 370.0f, 200.0f } }) {
        float ox, oy, px, py;
        twist.Calculate(x, y, &ox, &oy);
        other.Calculate(x, y, &px, &py);
        EXPECT_EQ(FloatBits(ox), FloatBits(px));
        EXPECT_EQ(FloatBits(oy), FloatBits(py));
        EXPECT_NEAR(DistanceFrom(300, 200, ox, oy), DistanceFrom(300, 200, x, y), 1e-3);
    }
}

TEST(TransformsTest, TwistTurnsByTheSquareRootOfTheDistance)
{
    // At exactly 1120 a full turn: the input's mirror image in the line through the centre.
    Twist twist(0, 0, 1, 1);
    float ox, oy;
    twist.Calculate(1120, 0, &ox, &oy);
    EXPECT_NEAR(ox, 1120, 1e-3);
    EXPECT_NEAR(oy, 0, 1e-3);
    // Straight above, theta falls short of pi/2 by the arc sine's factor 1.000001 (about
    // 0.0014): the mirror image lies below, off the vertical by that angle.
    twist.Calculate(0, -1120, &ox, &oy);
    EXPECT_NEAR(ox, 1120 * 0.001414, 2e-2);
    EXPECT_NEAR(oy, 1120, 2e-3);
    // At 70 pixels a quarter turn from the mirror image: (70, 0) -> theta 0 + pi/2.
    twist.Calculate(70, 0, &ox, &oy);
    EXPECT_NEAR(ox, 0, 1e-3);
    EXPECT_NEAR(oy, 70, 1e-3);
    // At the centre itself: the centre.
    Twist at(123.5f, 77.25f, 1, 1);
    at.Calculate(123.5f, 77.25f, &ox, &oy);
    EXPECT_EQ(ox, 123.5f);
    EXPECT_EQ(oy, 77.25f);
}

TEST(TransformsTest, LensMovesPointsTheFractionStrengthTowardsItsCentre)
{
    Lens1 lens(200, 100, 640, 480, 1.7f, 0.8f);
    float ox, oy;
    lens.Calculate(200, 100, &ox, &oy);
    EXPECT_EQ(ox, 200);
    EXPECT_EQ(oy, 100);
    // Next to the centre: 80 % of the way in.
    lens.Calculate(201, 100, &ox, &oy);
    EXPECT_NEAR(ox, 200.2f, 1e-4);
    EXPECT_EQ(oy, 100);
    // At the farthest corner almost nothing.
    lens.Calculate(640, 480, &ox, &oy);
    EXPECT_NEAR(ox, 640, 1e-2);
    EXPECT_NEAR(oy, 480, 1e-2);

    // Strength 0 is the identity; a negative strength pushes points away.
    Lens1 none(200, 100, 640, 480, 2.5f, 0);
    Lens1 away(200, 100, 640, 480, 1, -1.5f);
    for (auto [x, y] : { std::pair { 0.0f, 0.0f }, { 210.0f, 105.0f }, { 639.0f, 1.0f } }) {
        none.Calculate(x, y, &ox, &oy);
        EXPECT_EQ(ox, x);
        EXPECT_EQ(oy, y);
        away.Calculate(x, y, &ox, &oy);
        EXPECT_GE(DistanceFrom(200, 100, ox, oy), DistanceFrom(200, 100, x, y));
    }
    // Beyond the lens's reach (past maxRadius) points stay where they are, finite.
    lens.Calculate(5000, -4000, &ox, &oy);
    EXPECT_EQ(ox, 5000);
    EXPECT_EQ(oy, -4000);
}

TEST(TransformsTest, Func1SqueezesEachAxisWithAHalfCosine)
{
    Func1 squeeze(640, 480);
    float ox, oy;
    squeeze.Calculate(0, 0, &ox, &oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    squeeze.Calculate(640, 480, &ox, &oy);
    EXPECT_EQ(ox, 640);
    EXPECT_EQ(oy, 480);
    // The middle up to one float step: cos of the single-precision pi/2 is not 0.
    squeeze.Calculate(320, 240, &ox, &oy);
    EXPECT_EQ(ox, 320);
    EXPECT_NEAR(oy, 240, 3e-5);
    squeeze.Calculate(160, 120, &ox, &oy);
    EXPECT_NEAR(ox / 640, 0.146447, 1e-6);
    EXPECT_NEAR(oy / 480, 0.146447, 1e-6);
}

} // namespace
