// The coordinate transforms, each written in its batch form.

#include "Functions.h"

#include "Geometry.h"

using namespace pattern_geometry;

namespace {

// Turns each point about the centre and keeps its distance r. The added angle is a full turn times
// the square root of r / 1120: nothing at the centre, half a turn at r = 280 (the root of 0.25), a
// whole turn at 1120 and more beyond.
PATTERN_LOOPS void TwistLoops(float centerX, float centerY, const float* r, const double* theta,
    int count, float* __restrict outX, float* __restrict outY)
{
    double turn[kBatch];
    float phi[kBatch];
    for (int i = 0; i < count; i++)
        turn[i] = static_cast<double>(r[i]) / 1120;
    // Works in place: from here on turn holds the roots, as fractions of a full turn.
    SqrtEach(turn, count);
    for (int i = 0; i < count; i++)
        phi[i] = ToFloat(theta[i] + static_cast<double>(kTwoPi) * turn[i]);
    double sine[kBatch];
    double cosine[kBatch];
    for (int i = 0; i < count; i++)
        SinCos(phi[i], &sine[i], &cosine[i]);
    for (int i = 0; i < count; i++) {
        outX[i] = ToFloat(centerX + static_cast<double>(r[i]) * cosine[i]);
        outY[i] = ToFloat(centerY + static_cast<double>(r[i]) * sine[i]);
    }
}

// Pulls each point towards the centre by the fraction k = strength * cos(r / reach * pi /
// 2)^power. With power 2 and strength 1, a point at half the reach has a cosine of about 0.707, so
// k is 0.5 and it moves halfway in. A negative strength pushes points outwards.
PATTERN_LOOPS void LensLoops(float centerX, float centerY, double reach, double power,
    float strength, const float* x, const float* y, int count, float* __restrict outX,
    float* __restrict outY)
{
    float r[kBatch];
    double c[kBatch];
    RoundedDistances(centerX, centerY, x, y, count, r);
    for (int i = 0; i < count; i++)
        c[i] = static_cast<double>(r[i]) / reach * kPi * 0.5;
    for (int i = 0; i < count; i++)
        c[i] = Cos(c[i]);
    // Beyond the lens's reach the cosine is no longer positive and a fractional power has no
    // real value; such points are left where they are.
    // The calls in a loop of their own; the scaling and rounding vectorise in the next.
    double powers[kBatch];
    float k[kBatch];
    for (int i = 0; i < count; i++)
        powers[i] = c[i] > 0 ? Pow(c[i], power) : 0.0;
    for (int i = 0; i < count; i++)
        k[i] = c[i] > 0 ? ToFloat(powers[i] * strength) : 0.0f;
    for (int i = 0; i < count; i++) {
        outX[i] = ToFloat(x[i] + (static_cast<double>(centerX) - x[i]) * k[i]);
        outY[i] = ToFloat(y[i] + (static_cast<double>(centerY) - y[i]) * k[i]);
    }
}

} // namespace

Twist::Twist(float centerX, float centerY, float amount, float spin)
    : centerX_(centerX)
    , centerY_(centerY)
    , amount_(amount)
    , spin_(spin)
{
}

// The local arrays hold kBatch points, so count must not exceed that.
void Twist::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict outX, float* __restrict outY)
{
    // The turn depends on the distance alone; amount_ and spin_ are kept but not used.
    float r[kBatch];
    double theta[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    RunLoops<TwistLoops>(centerX_, centerY_, static_cast<const float*>(r),
        static_cast<const double*>(theta), count, outX, outY);
}

Lens1::Lens1(float centerX, float centerY, float width, float height, float power, float strength)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , power_(power)
    , strength_(strength)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
{
}

void Lens1::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict outX, float* __restrict outY)
{
    // The extra 0.01 keeps the quotient below 1 for a point exactly maxRadius_ away, so its cosine
    // stays positive, and keeps the divisor off zero when maxRadius_ is 0.
    RunLoops<LensLoops>(centerX_, centerY_, static_cast<double>(maxRadius_) + 0.01,
        static_cast<double>(power_), strength_, x, y, count, outX, outY);
}

Func1::Func1(float width, float height)
    : width_(width)
    , height_(height)
{
}

// Maps each coordinate through half a cosine wave, which fixes 0, the middle and the far edge and
// draws the rest towards the nearer edge: with width_ 400, x = 100 gives about 58.6. outX must
// depend on x alone and outY on y alone for PrepareAxisTables to map whole columns and rows
// through it.
void Func1::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict outX, float* __restrict outY)
{
    double angleX[kBatch];
    double angleY[kBatch];
    for (int i = 0; i < count; i++) {
        angleX[i] = static_cast<double>(x[i]) / width_ * kPi;
        angleY[i] = static_cast<double>(y[i]) / height_ * kPi;
    }
    for (int i = 0; i < count; i++) {
        outX[i] = ToFloat((1 - Cos(angleX[i])) * 0.5 * width_);
        outY[i] = ToFloat((1 - Cos(angleY[i])) * 0.5 * height_);
    }
}
