// The fields around a centre: the polar fields, whose value follows the angle (and for the
// spirals and the snail the distance too), and the radial fields, whose value follows the
// distance alone. Each is written in its batch form.

#include "Functions.h"

#include "Geometry.h"

using namespace pattern_geometry;

namespace {

// Sawtooth of the phase of t, rounded once at the end.
PATTERN_LOOPS void SawtoothLoops(
    const double* t, const double* floors, int count, float* __restrict values)
{
    // The phase t - floor(t) runs from 0 up to 1, so the value climbs from -0.9995 to 0.9995 and
    // drops back where t passes a whole number. The factor 1.999 keeps it short of +-1. For t =
    // 2.75 the value is 0.25 * 1.999 = 0.49975; t = -0.25 has floor -1 and the same phase, so it
    // gives the same value.
    for (int i = 0; i < count; i++)
        values[i] = ToFloat((t[i] - floors[i] - 0.5) * 1.999);
}

void SawtoothEach(const double* t, int count, float* values)
{
    // Room for one batch: count must not exceed kBatch, which nothing here checks. The same holds
    // for every local array below.
    double floors[kBatch];
    FloorEach(t, count, floors);
    RunLoops<SawtoothLoops>(t, static_cast<const double*>(floors), count, values);
}

// Eased profile of the phase of t; the phase is rounded to float first.
PATTERN_LOOPS void EasedLoops(
    const double* t, const double* floors, int count, float* __restrict values)
{
    float f[kBatch];
    double c[kBatch];
    // The cosines' arguments are worked out with the phases, so that the calls have a loop
    // of their own.
    for (int i = 0; i < count; i++) {
        // A t just below a whole number can round up to a phase of exactly 1: -1e-9 gives 1.0f.
        // That still lands at the top of the profile, because the cosine of a full turn is 1 and
        // the phase is not below 0.5.
        f[i] = ToFloat(t[i] - floors[i]);
        c[i] = static_cast<double>(kTwoPi) * f[i];
    }
    for (int i = 0; i < count; i++)
        c[i] = Cos(c[i]);
    for (int i = 0; i < count; i++) {
        // m lies between 0 and 0.9998: largest at phase 0 and 1, zero at phase 0.5.
        float m = ToFloat(0.4999 * c[i] + 0.4999);
        // Negating the first half makes one rising curve with a jump at whole t: phase 0 gives
        // -0.9998, 0.25 about -0.4999, 0.5 about 0, 0.75 about 0.4999. It is flat near phase 0,
        // 0.5 and 1 and steepest at the quarters.
        values[i] = f[i] < 0.5f ? -m : m;
    }
}

void EasedEach(const double* t, int count, float* values)
{
    double floors[kBatch];
    FloorEach(t, count, floors);
    RunLoops<EasedLoops>(t, static_cast<const double*>(floors), count, values);
}

PATTERN_LOOPS void SpiralRampLoops(const float* r, const double* theta, int count, float arms,
    double sides, double* __restrict t)
{
    double q[kBatch];
    // sides is a double, so the quotient is not rounded before its root is taken.
    for (int i = 0; i < count; i++)
        q[i] = r[i] / sides;
    SqrtEach(q, count);
    // The distance turns the arms by up to 3 sqrt(r / sides) radians: with sides = 1600 and r =
    // 400 the root is 0.5 and the turn 1.5, so theta = 0 and arms = 2 give t = 3 / 2pi, about
    // 0.477. Where theta wraps from 3pi/2 to -pi/2, t jumps by arms; only a whole number of arms
    // leaves the phase, and so the picture, unbroken there.
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(arms * (theta[i] + 3 * q[i]) / kTwoPi);
}

// The ramp coordinates of the spirals around a centre, rounded to float:
// arms (theta + 3 sqrt(r / (W + H))) / 2pi for SpiralLin and SpiralCos.
void SpiralRamps(float centerX, float centerY, float arms, float width, float height,
    const float* x, const float* y, int count, double* t)
{
    float r[kBatch];
    double theta[kBatch];
    PolarCoordinates(centerX, centerY, x, y, count, r, theta);
    RunLoops<SpiralRampLoops>(static_cast<const float*>(r), static_cast<const double*>(theta),
        count, arms, static_cast<double>(width) + height, t);
}

PATTERN_LOOPS void Spiral2RampLoops(const float* r, const double* theta, int count, float arms,
    float falloff, double* __restrict t)
{
    double q[kBatch];
    // 1 at the centre and falling towards 0 far away, so the twist is 3 radians at the centre and
    // dies out with distance. With falloff = 100 and r = 300 the quotient is 0.25, its root 0.5
    // and the twist 1.5. falloff must be above zero, or the centre would divide 0 by 0.
    for (int i = 0; i < count; i++)
        q[i] = falloff / (static_cast<double>(r[i]) + falloff);
    SqrtEach(q, count);
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(arms * (theta[i] + 3 * q[i]) / kTwoPi);
}

// arms (theta + 3 sqrt(falloff / (r + falloff))) / 2pi for SpiralLin2 and SpiralCos2.
void Spiral2Ramps(float centerX, float centerY, float arms, float falloff, const float* x,
    const float* y, int count, double* t)
{
    float r[kBatch];
    double theta[kBatch];
    PolarCoordinates(centerX, centerY, x, y, count, r, theta);
    RunLoops<Spiral2RampLoops>(
        static_cast<const float*>(r), static_cast<const double*>(theta), count, arms, falloff, t);
}

PATTERN_LOOPS void WheelRampLoops(const double* theta, int count, float spokes, double* __restrict t)
{
    // Spokes counts the ramps in a full turn: 6 spokes at theta = pi/2 give t = 1.5, a phase of
    // one half.
    for (int i = 0; i < count; i++)
        t[i] = spokes * theta[i] / kTwoPi;
}

// The ramp coordinate of the wheels, spokes theta / 2pi, not rounded.
void WheelRamps(float centerX, float centerY, float spokes, const float* x, const float* y,
    int count, double* t)
{
    // The distance is not used by the wheels, but PolarCoordinates needs somewhere to write it.
    float r[kBatch];
    double theta[kBatch];
    PolarCoordinates(centerX, centerY, x, y, count, r, theta);
    RunLoops<WheelRampLoops>(static_cast<const double*>(theta), count, spokes, t);
}

PATTERN_LOOPS void CircleRampLoops(float centerX, float centerY, float maxRadius, float rings,
    const float* x, const float* y, int count, double* __restrict t)
{
    // t first holds the plain distances and is then overwritten in place with the ramp.
    Distances(centerX, centerY, x, y, count, t);
    // The added 0.1 keeps the divisor above zero and the farthest corner just short of t = rings.
    // With maxRadius = 499.9 and 5 rings, a distance of 250 gives t = 2.5.
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(t[i] / (static_cast<double>(maxRadius) + 0.1) * rings);
}

// The ramp coordinate of the circles, d / (maxRadius + 0.1) x rings, rounded to float.
void CircleRamps(float centerX, float centerY, float maxRadius, float rings, const float* x,
    const float* y, int count, double* t)
{
    RunLoops<CircleRampLoops>(centerX, centerY, maxRadius, rings, x, y, count, t);
}

// t = (theta + 100 winding sqrt(r / (W + H))) / 2pi, rounded to float, for Snail.
PATTERN_LOOPS void SnailRampLoops(const float* r, const double* theta, int count, double sides,
    float winding, double* __restrict t)
{
    // t serves in turn as quotient, root and finished ramp, so the order of these loops matters.
    for (int i = 0; i < count; i++)
        t[i] = r[i] / sides;
    SqrtEach(t, count);
    // The angle is not multiplied, so its wrap by a full turn moves t by one and the phase meets
    // up whatever the winding. A winding of 0.5 at r / sides = 0.25 adds 100 * 0.5 * 0.5 = 25
    // radians, nearly four turns.
    for (int i = 0; i < count; i++)
        t[i] = ToFloat((theta[i] + 100.0 * winding * t[i]) / kTwoPi);
}

PATTERN_LOOPS void WheelLinLoops(
    const double* t, const double* floors, int count, float* __restrict values)
{
    // Falls from 1 at phase 0 towards -1, the opposite direction to SawtoothEach, and reaches 1
    // itself: phase 0.25 gives 0.5.
    for (int i = 0; i < count; i++)
        values[i] = ToFloat(1 - 2 * (t[i] - floors[i]));
}

// 0.1 / (u + 0.1) x sign, u = d / (maxRadius + 0.1) x steepness rounded to float, for Hole.
PATTERN_LOOPS void HoleRampLoops(float centerX, float centerY, double reach, float steepness,
    float sign, const float* x, const float* y, int count, double* __restrict t)
{
    Distances(centerX, centerY, x, y, count, t);
    for (int i = 0; i < count; i++) {
        float u = ToFloat(t[i] / reach * steepness);
        // With steepness zero or more the divisor is at least 0.1, so the result is finite. Its
        // size is 1 at the centre and shrinks quickly, then slowly: u = 0.1 gives 0.5, u = 0.9
        // gives 0.1.
        t[i] = ToFloat(0.1 / (static_cast<double>(u) + 0.1) * sign);
    }
}

} // namespace

// Polar fields.

SpiralLin::SpiralLin(float width, float height, float centerX, float centerY, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
{
}

void SpiralLin::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    SpiralRamps(centerX_, centerY_, arms_, width_, height_, x, y, count, t);
    SawtoothEach(t, count, values);
}

SpiralCos::SpiralCos(float width, float height, float centerX, float centerY, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
{
}

// Shares its ramp with SpiralLin, so equal parameters put the jumps in the same places; only the
// profile between them differs.
void SpiralCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    SpiralRamps(centerX_, centerY_, arms_, width_, height_, x, y, count, t);
    EasedEach(t, count, values);
}

// falloff comes before arms here, while the members are declared the other way round. Both are
// floats, so the compiler does not notice a swap.
SpiralLin2::SpiralLin2(
    float width, float height, float centerX, float centerY, float falloff, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
    , falloff_(falloff)
{
}

void SpiralLin2::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    Spiral2Ramps(centerX_, centerY_, arms_, falloff_, x, y, count, t);
    SawtoothEach(t, count, values);
}

SpiralCos2::SpiralCos2(
    float width, float height, float centerX, float centerY, float falloff, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
    , falloff_(falloff)
{
}

void SpiralCos2::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    Spiral2Ramps(centerX_, centerY_, arms_, falloff_, x, y, count, t);
    EasedEach(t, count, values);
}

Snail::Snail(float width, float height, float centerX, float centerY, float winding)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , winding_(winding)
{
}

void Snail::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double q[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    RunLoops<SnailRampLoops>(static_cast<const float*>(r), static_cast<const double*>(theta),
        count, static_cast<double>(width_) + height_, winding_, static_cast<double*>(q));
    SawtoothEach(q, count, values);
}

WheelLin::WheelLin(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

// Has a profile loop of its own in place of SawtoothEach, so it takes the floors itself, after the
// ramp is complete.
void WheelLin::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    double floors[kBatch];
    WheelRamps(centerX_, centerY_, spokes_, x, y, count, t);
    FloorEach(t, count, floors);
    RunLoops<WheelLinLoops>(
        static_cast<const double*>(t), static_cast<const double*>(floors), count, values);
}

WheelCos::WheelCos(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

void WheelCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    WheelRamps(centerX_, centerY_, spokes_, x, y, count, t);
    EasedEach(t, count, values);
}

// Radial fields.

CircleLin::CircleLin(float centerX, float centerY, float width, float height, float rings)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , rings_(rings)
{
}

void CircleLin::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    CircleRamps(centerX_, centerY_, maxRadius_, rings_, x, y, count, t);
    SawtoothEach(t, count, values);
}

CircleCos::CircleCos(float centerX, float centerY, float width, float height, float rings)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , rings_(rings)
{
}

void CircleCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    CircleRamps(centerX_, centerY_, maxRadius_, rings_, x, y, count, t);
    EasedEach(t, count, values);
}

// The radius is worked out once from the centre and size given here, so the field belongs to that
// picture size.
Hole::Hole(float centerX, float centerY, float width, float height, float steepness, float sign)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , steepness_(steepness)
    , sign_(sign)
{
}

void Hole::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    RunLoops<HoleRampLoops>(centerX_, centerY_, static_cast<double>(maxRadius_) + 0.1,
        steepness_, sign_, x, y, count, static_cast<double*>(t));
    // The sawtooth takes the phase of a negative t too, so sign turns the slope round: at u = 0.9
    // a sign of 1 gives t = 0.1 and about -0.8, a sign of -1 gives t = -0.1, phase 0.9 and about
    // 0.8.
    SawtoothEach(t, count, values);
}

