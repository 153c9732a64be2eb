// The polar coordinates of a batch of points, which Twist and the polar fields share; kept
// out of line, as one copy for all of them. And floor, in a loop of its own.

#include "Geometry.h"

namespace pattern_geometry {

namespace {

// The polar angle around a centre, y counted upwards, is asin(AngleQuotient(...)), rounded
// to float and turned into the range -pi/2 to 3pi/2 by AngleOf; r is the rounded distance.
// At the centre itself the quotient is 0 / 0; it is taken as 0 there, and any quotient
// pushed past +-1 is held at the end of the range, so the angle is always finite.
inline double AngleQuotient(float centerY, float y, float r)
{
    double quotient = (static_cast<double>(centerY) - y) / (1.000001 * r);
    if (!(quotient >= -1.0 && quotient <= 1.0))
        quotient = quotient > 1.0 ? 1.0 : (quotient < -1.0 ? -1.0 : 0.0);
    return quotient;
}

inline double AngleOf(float centerX, float x, float arcSine)
{
    // Both candidates are worked out and one chosen, without a branch, so that the loop
    // vectorises.
    double mirrored = static_cast<double>(kPi) - arcSine;
    return static_cast<double>(x) - centerX < 0 ? mirrored : static_cast<double>(arcSine);
}

PATTERN_LOOPS void PolarLoops(float centerX, float centerY, const float* x, const float* y,
    int count, float* __restrict r, double* __restrict theta)
{
    double quotient[kBatch];
    double arcSine[kBatch];
    RoundedDistances(centerX, centerY, x, y, count, r);
    for (int i = 0; i < count; i++)
        quotient[i] = AngleQuotient(centerY, y[i], r[i]);
    for (int i = 0; i < count; i++)
        arcSine[i] = Asin(quotient[i]);
    // Rounded to float here, where it vectorises, rather than in the loop of calls.
    for (int i = 0; i < count; i++)
        theta[i] = AngleOf(centerX, x[i], ToFloat(arcSine[i]));
}

} // namespace

void PolarCoordinates(float centerX, float centerY, const float* x, const float* y, int count,
    float* r, double* theta)
{
    RunLoops<PolarLoops>(centerX, centerY, x, y, count, r, theta);
}

PATTERN_LOOPS void FloorLoops(const double* values, int count, double* __restrict floors)
{
    for (int i = 0; i < count; i++)
        floors[i] = Floor(values[i]);
}

void FloorEach(const double* values, int count, double* floors)
{
    RunLoops<FloorLoops>(values, count, floors);
}

} // namespace pattern_geometry
