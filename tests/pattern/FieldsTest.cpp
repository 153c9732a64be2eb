// Properties of the value fields that their shape promises: where the angle is measured,
// the profiles' ends and turning points, the ranges, and finite values at every centre.

#include "FunctionInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const float kW = 640;
const float kH = 480;

struct NamedField {
    const char* name;
    std::function<PostCalc*(float cx, float cy)> make;
    float low;
    float high;
};

// Every field, built around a given centre, with the range its values keep.
std::vector<NamedField> AllFields()
{
    return {
        { "SpiralLin", [](float x, float y) { return new SpiralLin(kW, kH, x, y, -7); }, -0.9995f, 0.9995f },
        { "SpiralCos", [](float x, float y) { return new SpiralCos(kW, kH, x, y, 13); }, -0.9998f, 0.9998f },
        { "SpiralLin2", [](float x, float y) { return new SpiralLin2(kW, kH, x, y, 3.5f, 9); }, -0.9995f, 0.9995f },
        { "SpiralCos2", [](float x, float y) { return new SpiralCos2(kW, kH, x, y, 9.5f, -22); }, -0.9998f, 0.9998f },
        { "Snail", [](float x, float y) { return new Snail(kW, kH, x, y, -1.75f); }, -0.9995f, 0.9995f },
        { "WheelLin", [](float x, float y) { return new WheelLin(x, y, 5); }, -1.0f, 1.0f },
        { "WheelCos", [](float x, float y) { return new WheelCos(x, y, -11); }, -0.9998f, 0.9998f },
        { "CircleLin", [](float x, float y) { return new CircleLin(x, y, kW, kH, 7.25f); }, -0.9995f, 0.9995f },
        { "CircleCos", [](float x, float y) { return new CircleCos(x, y, kW, kH, -0.5f); }, -0.9998f, 0.9998f },
        { "Hole", [](float x, float y) { return new Hole(x, y, kW, kH, 3, -1); }, -0.9995f, 0.9995f },
        { "Field", [](float x, float y) { return new Field(x, y, kW, kH, 17, 3.5f, 0.3f); }, 0.0f, 0.3f },
        { "Grid", [](float x, float y) { return new Grid(x, y, 47, 399, 0.55f); }, 0.0f, 0.55f },
    };
}

TEST(FieldsTest, FiniteAndInRangeEverywhereTheirCentresIncluded)
{
    // Centres on pixel corners and off them; the points include each centre itself.
    const std::pair<float, float> centres[] = { { 0, 0 }, { 320, 240 }, { 638.9f, 13.25f } };
    for (const NamedField& kind : AllFields()) {
        for (auto [cx, cy] : centres) {
            std::unique_ptr<PostCalc> field(kind.make(cx, cy));
            const std::pair<float, float> points[] = { { cx, cy }, { cx, cy + 1 }, { cx, cy - 1 },
                { cx + 1e-3f, cy }, { 0, 0 }, { 639.5f, 479.5f }, { -800, 3000 },
                { std::nextafter(cx, 1e9f), cy } };
            for (auto [x, y] : points) {
                float value = field->Calculate(x, y);
                ASSERT_TRUE(std::isfinite(value)) << kind.name << " at " << x << ", " << y;
                // A rounded phase can land on a range's open end by one float step.
                ASSERT_GE(value, kind.low) << kind.name << " at " << x << ", " << y;
                ASSERT_LE(value, std::nextafter(kind.high, 2.0f)) << kind.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST(FieldsTest, AngleIsMeasuredCounterClockwiseFromTheRight)
{
    // One spoke: the falling ramp 1 - 2 x theta / 2pi shows the angle itself. The factor
    // 1.000001 under the arc sine keeps a vertical angle about 0.0014 short of pi/2.
    const double kShort = 2 * 0.001414 / 6.2831855;
    WheelLin wheel(100, 100, 1);
    EXPECT_EQ(wheel.Calculate(150, 100), 1.0f);                      // theta 0
    EXPECT_NEAR(wheel.Calculate(100, 50), 0.5 + kShort, 1e-5);       // straight above: pi/2
    EXPECT_NEAR(wheel.Calculate(50, 100), 0.0f, 1e-6);               // to the left: pi
    // Straight below has x == centre, so theta = a, just above -pi/2 (pi - a would give
    // 3pi/2 and the same phase from the other side).
    EXPECT_NEAR(wheel.Calculate(100, 150), -0.5 - kShort, 1e-5);
    // Just left of straight below: theta = pi - a, just below 3pi/2.
    EXPECT_NEAR(wheel.Calculate(99.999f, 150), -0.5 + kShort, 1e-5);
    // With half a spoke the two readings differ by half a turn of phase: x == centre must
    // take theta = a.
    WheelLin half(100, 100, 0.5f);
    EXPECT_NEAR(half.Calculate(100, 150), 1 - 2 * (1 - 0.125) - kShort / 2, 1e-5);
}

TEST(FieldsTest, ProfilesAtTheirTurningPoints)
{
    // WheelLin: +1 at phase 0, and never below -1.
    WheelLin wheel(0, 0, 4);
    EXPECT_EQ(wheel.Calculate(10, 0), 1.0f);

    // Eased profile: phase exactly 0.5 gives +m (about 0, not -0); at phase 0, -0.9998.
    // CircleCos with one ring reaches phase 0.5 at half the distance to maxRadius + 0.1.
    CircleCos circle(0, 0, 640, 480, 1);
    EXPECT_FLOAT_EQ(circle.Calculate(0, 0), -0.9998f);
    // To the left of the centre theta is the float pi itself, and 2pi is exactly twice it:
    // one spoke gives t = 0.5 exactly.
    WheelCos wheel2(0, 0, 1);
    float atHalf = wheel2.Calculate(-10, 0);
    EXPECT_FALSE(std::signbit(atHalf)) << atHalf;
    EXPECT_NEAR(atHalf, 0.0f, 1e-6);

    // At their centres the radial fields give the phase-0 values.
    EXPECT_FLOAT_EQ(CircleLin(50, 60, 640, 480, 3).Calculate(50, 60), -0.9995f);
    EXPECT_FLOAT_EQ(CircleCos(50, 60, 640, 480, -3).Calculate(50, 60), -0.9998f);
    EXPECT_FLOAT_EQ(Hole(50, 60, 640, 480, 2, 1).Calculate(50, 60), -0.9995f);
    EXPECT_FLOAT_EQ(Hole(50, 60, 640, 480, 2, -1).Calculate(50, 60), -0.9995f);
}

TEST(FieldsTest, WavesIsAnUnwrappedPlane)
{
    Waves waves(100, 50, 640, 480, 10, -5);
    EXPECT_FLOAT_EQ(waves.Calculate(100, 50), -0.9995f);
    // Linear in x and y: 10 x 1120 / 1120 = 10 further at x + 1120.
    EXPECT_NEAR(waves.Calculate(1220, 50), (10 - 0.5) * 1.999, 1e-5);
    EXPECT_NEAR(waves.Calculate(100, 50 + 1120), (-5 - 0.5) * 1.999, 1e-5);
    EXPECT_NEAR(waves.Calculate(-1020, 50 - 2240), (-10 + 10 - 0.5) * 1.999, 1e-5);
}

TEST(FieldsTest, FieldIgnoresItsCentre)
{
    Field a(0, 0, 640, 480, 7, 11, 0.4f);
    Field b(300, -77, 640, 480, 7, 11, 0.4f);
    for (float x : { 0.0f, 12.5f, 333.0f, 639.0f })
        for (float y : { 0.0f, 47.0f, 479.5f })
            EXPECT_EQ(FloatBits(a.Calculate(x, y)), FloatBits(b.Calculate(x, y)));
    // At the corner both cosines are 1: the full amplitude.
    EXPECT_FLOAT_EQ(a.Calculate(0, 0), 0.4f);
}

TEST(FieldsTest, GridLinesAtHalfCellsAndZeroBetween)
{
    Grid grid(10, 20, 100, 200, 0.5f);
    EXPECT_FLOAT_EQ(grid.Calculate(10, 20), 0.5f);   // both fractions 0
    EXPECT_FLOAT_EQ(grid.Calculate(35, 70), 0.0f);   // both at a quarter
    EXPECT_FLOAT_EQ(grid.Calculate(85, 170), 0.0f);  // both at three quarters (mirrored)
    // A fraction of exactly 0.5 is not mirrored; sin(0.5 x 2pi) is a float step from 0, so
    // the value is the amplitude within that step.
    float onHalf = grid.Calculate(60, 70);
    EXPECT_NEAR(onHalf, 0.5f, 1e-6);
}

TEST(FieldsTest, NegativeCountsReverseTheColoursButKeepTheBands)
{
    // Opposite arms: t changes sign, so the sawtooth's phase f becomes 1 - f: the value
    // mirrors (up to the sawtooth's asymmetric ends).
    SpiralLin plus(kW, kH, 320, 240, 6);
    SpiralLin minus(kW, kH, 320, 240, -6);
    CircleLin ringsPlus(320, 240, kW, kH, 4.5f);
    CircleLin ringsMinus(320, 240, kW, kH, -4.5f);
    for (auto [x, y] : { std::pair { 400.0f, 100.0f }, { 17.0f, 400.0f }, { 639.0f, 479.0f } }) {
        EXPECT_NEAR(plus.Calculate(x, y), -minus.Calculate(x, y), 2e-3) << x << ", " << y;
        EXPECT_NEAR(ringsPlus.Calculate(x, y), -ringsMinus.Calculate(x, y), 2e-3);
    }
    // A negative winding mirrors the snail's hand: the value at a point equals, up to the
    // profile's symmetry, the other snail's value at the mirror point across the horizontal.
    Snail right(kW, kH, 320, 240, 1.5f);
    Snail left(kW, kH, 320, 240, -1.5f);
    EXPECT_NEAR(right.Calculate(400, 200), -left.Calculate(400, 280), 2e-3);
}

} // namespace
