#include "Functions.h"

#include "PatternMath.h"
#include "Pause.h"
#include "Settings.h"

#include <List.h>
#include <OS.h>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

using namespace pattern_math;

namespace {

// Pi and two pi are the single-precision values, widened wherever they meet a double.
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

const int kBatch = kCalculateBatchSize;

inline float ToFloat(double value)
{
    return static_cast<float>(value);
}

// Distance from the centre to the farthest corner of the picture (0, 0)-(width, height).
inline float MaxRadius(float centerX, float centerY, float width, float height)
{
    double dx = static_cast<double>(width) - centerX;
    double dy = static_cast<double>(height) - centerY;
    double farX = centerX > dx ? static_cast<double>(centerX) : dx;
    double farY = centerY > dy ? static_cast<double>(centerY) : dy;
    return ToFloat(Sqrt(farX * farX + farY * farY));
}

// The batch forms work in loops over the whole batch, one step per loop, and keep the
// library calls (sqrt and floor aside) in loops of their own whose arguments an earlier
// loop worked out. The calls for different points do not depend on each other, so the
// processor overlaps them, which it cannot while each call waits for the arithmetic that
// makes its own argument. Loops of plain arithmetic hold no call, not even sqrt or floor, so
// that the compiler can vectorise them (two divisions at a time); that changes no result.

void SqrtEach(double* values, int count)
{
    for (int i = 0; i < count; i++)
        values[i] = Sqrt(values[i]);
}

inline double SquaredDistance(float centerX, float centerY, float x, float y)
{
    double dx = static_cast<double>(centerX) - x;
    double dy = static_cast<double>(centerY) - y;
    return dx * dx + dy * dy;
}

// Distances from a centre, unrounded.
void Distances(float centerX, float centerY, const float* x, const float* y, int count,
    double* distances)
{
    for (int i = 0; i < count; i++)
        distances[i] = SquaredDistance(centerX, centerY, x[i], y[i]);
    SqrtEach(distances, count);
}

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
    if (static_cast<double>(x) - centerX < 0)
        return static_cast<double>(kPi) - arcSine;
    return arcSine;
}

// The rounded distance r and the polar angle theta of every point around a centre.
void PolarCoordinates(float centerX, float centerY, const float* x, const float* y, int count,
    float* r, double* theta)
{
    double distance[kBatch];
    double quotient[kBatch];
    float arcSine[kBatch];
    Distances(centerX, centerY, x, y, count, distance);
    for (int i = 0; i < count; i++)
        r[i] = ToFloat(distance[i]);
    for (int i = 0; i < count; i++)
        quotient[i] = AngleQuotient(centerY, y[i], r[i]);
    for (int i = 0; i < count; i++)
        arcSine[i] = ToFloat(Asin(quotient[i]));
    for (int i = 0; i < count; i++)
        theta[i] = AngleOf(centerX, x[i], arcSine[i]);
}

// Sawtooth of the phase of t, rounded once at the end.
void SawtoothEach(const double* t, int count, float* values)
{
    for (int i = 0; i < count; i++)
        values[i] = ToFloat((t[i] - Floor(t[i]) - 0.5) * 1.999);
}

// Eased profile of the phase of t; the phase is rounded to float first.
void EasedEach(const double* t, int count, float* values)
{
    float f[kBatch];
    double c[kBatch];
    for (int i = 0; i < count; i++)
        f[i] = ToFloat(t[i] - Floor(t[i]));
    for (int i = 0; i < count; i++)
        c[i] = Cos(static_cast<double>(kTwoPi) * f[i]);
    for (int i = 0; i < count; i++) {
        float m = ToFloat(0.4999 * c[i] + 0.4999);
        values[i] = f[i] < 0.5f ? -m : m;
    }
}

// The ramp coordinates of the spirals, rounded to float:
// arms (theta + 3 sqrt(r / (W + H))) / 2pi for SpiralLin and SpiralCos.
void SpiralRamps(float arms, float width, float height, const float* r, const double* theta,
    int count, double* t)
{
    double q[kBatch];
    for (int i = 0; i < count; i++)
        q[i] = r[i] / (static_cast<double>(width) + height);
    SqrtEach(q, count);
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(arms * (theta[i] + 3 * q[i]) / kTwoPi);
}

// arms (theta + 3 sqrt(falloff / (r + falloff))) / 2pi for SpiralLin2 and SpiralCos2.
void Spiral2Ramps(
    float arms, float falloff, const float* r, const double* theta, int count, double* t)
{
    double q[kBatch];
    for (int i = 0; i < count; i++)
        q[i] = falloff / (static_cast<double>(r[i]) + falloff);
    SqrtEach(q, count);
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(arms * (theta[i] + 3 * q[i]) / kTwoPi);
}

// The ramp coordinate of the circles, d / (maxRadius + 0.1) x rings, rounded to float.
void CircleRamps(float centerX, float centerY, float maxRadius, float rings, const float* x,
    const float* y, int count, double* t)
{
    Distances(centerX, centerY, x, y, count, t);
    for (int i = 0; i < count; i++)
        t[i] = ToFloat(t[i] / (static_cast<double>(maxRadius) + 0.1) * rings);
}

} // namespace

PreCalc::~PreCalc() = default;
PostCalc::~PostCalc() = default;

// Each class's formula is written once, in its batch form; Calculate is the batch of one
// point. The batch outputs are __restrict: otherwise a store to an output float could change
// a member, and every member would be loaded and widened again for every point.

// Transforms.

Twist::Twist(float centerX, float centerY, float amount, float spin)
    : centerX_(centerX)
    , centerY_(centerY)
    , amount_(amount)
    , spin_(spin)
{
}

void Twist::Calculate(float x, float y, float* outX, float* outY)
{
    CalculateBatch(&x, &y, 1, outX, outY);
}

void Twist::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict outX, float* __restrict outY)
{
    // The turn depends on the distance alone; amount_ and spin_ are kept but not used.
    float r[kBatch];
    double theta[kBatch];
    double turn[kBatch];
    float phi[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    for (int i = 0; i < count; i++)
        turn[i] = static_cast<double>(r[i]) / 1120;
    SqrtEach(turn, count);
    for (int i = 0; i < count; i++)
        phi[i] = ToFloat(theta[i] + static_cast<double>(kTwoPi) * turn[i]);
    for (int i = 0; i < count; i++) {
        outX[i] = ToFloat(centerX_ + static_cast<double>(r[i]) * Cos(phi[i]));
        outY[i] = ToFloat(centerY_ + static_cast<double>(r[i]) * Sin(phi[i]));
    }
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

void Lens1::Calculate(float x, float y, float* outX, float* outY)
{
    CalculateBatch(&x, &y, 1, outX, outY);
}

void Lens1::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict outX, float* __restrict outY)
{
    float r[kBatch];
    double c[kBatch];
    Distances(centerX_, centerY_, x, y, count, c);
    for (int i = 0; i < count; i++)
        r[i] = ToFloat(c[i]);
    for (int i = 0; i < count; i++)
        c[i] = static_cast<double>(r[i]) / (static_cast<double>(maxRadius_) + 0.01) * kPi * 0.5;
    for (int i = 0; i < count; i++)
        c[i] = Cos(c[i]);
    for (int i = 0; i < count; i++) {
        // Beyond the lens's reach the cosine is no longer positive and a fractional power has
        // no real value; such points are left where they are.
        float k = c[i] > 0 ? ToFloat(Pow(c[i], power_) * strength_) : 0.0f;
        outX[i] = ToFloat(x[i] + (static_cast<double>(centerX_) - x[i]) * k);
        outY[i] = ToFloat(y[i] + (static_cast<double>(centerY_) - y[i]) * k);
    }
}

Func1::Func1(float width, float height)
    : width_(width)
    , height_(height)
{
}

void Func1::Calculate(float x, float y, float* outX, float* outY)
{
    CalculateBatch(&x, &y, 1, outX, outY);
}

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

// Polar fields.

SpiralLin::SpiralLin(float width, float height, float centerX, float centerY, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
{
}

float SpiralLin::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void SpiralLin::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    SpiralRamps(arms_, width_, height_, r, theta, count, t);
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

float SpiralCos::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void SpiralCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    SpiralRamps(arms_, width_, height_, r, theta, count, t);
    EasedEach(t, count, values);
}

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

float SpiralLin2::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void SpiralLin2::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    Spiral2Ramps(arms_, falloff_, r, theta, count, t);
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

float SpiralCos2::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void SpiralCos2::CalculateBatch(
    const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    Spiral2Ramps(arms_, falloff_, r, theta, count, t);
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

float Snail::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void Snail::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double q[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    for (int i = 0; i < count; i++)
        q[i] = r[i] / (static_cast<double>(width_) + height_);
    SqrtEach(q, count);
    // t = (theta + 100 winding sqrt(r / (W + H))) / 2pi, rounded to float.
    for (int i = 0; i < count; i++)
        q[i] = ToFloat((theta[i] + 100.0 * winding_ * q[i]) / kTwoPi);
    SawtoothEach(q, count, values);
}

WheelLin::WheelLin(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

float WheelLin::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void WheelLin::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    for (int i = 0; i < count; i++)
        t[i] = spokes_ * theta[i] / kTwoPi;
    for (int i = 0; i < count; i++)
        values[i] = ToFloat(1 - 2 * (t[i] - Floor(t[i])));
}

WheelCos::WheelCos(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

float WheelCos::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void WheelCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    float r[kBatch];
    double theta[kBatch];
    double t[kBatch];
    PolarCoordinates(centerX_, centerY_, x, y, count, r, theta);
    for (int i = 0; i < count; i++)
        t[i] = spokes_ * theta[i] / kTwoPi;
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

float CircleLin::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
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

float CircleCos::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void CircleCos::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    CircleRamps(centerX_, centerY_, maxRadius_, rings_, x, y, count, t);
    EasedEach(t, count, values);
}

Hole::Hole(float centerX, float centerY, float width, float height, float steepness, float sign)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , steepness_(steepness)
    , sign_(sign)
{
}

float Hole::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void Hole::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double t[kBatch];
    Distances(centerX_, centerY_, x, y, count, t);
    for (int i = 0; i < count; i++) {
        float u = ToFloat(t[i] / (static_cast<double>(maxRadius_) + 0.1) * steepness_);
        t[i] = ToFloat(0.1 / (static_cast<double>(u) + 0.1) * sign_);
    }
    SawtoothEach(t, count, values);
}

// Plane fields.

Waves::Waves(float centerX, float centerY, float width, float height, float freqX, float freqY)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , freqX_(freqX)
    , freqY_(freqY)
{
}

float Waves::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void Waves::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    for (int i = 0; i < count; i++) {
        double t = ((static_cast<double>(x[i]) - centerX_) * freqX_
                       + (static_cast<double>(y[i]) - centerY_) * freqY_)
            / (static_cast<double>(width_) + height_);
        // No phase is taken: the plane is not wrapped here, the renderer's modulo does that.
        values[i] = ToFloat((t - 0.5) * 1.999);
    }
}

Field::Field(float centerX, float centerY, float width, float height, float freqX, float freqY,
    float amplitude)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , freqX_(freqX)
    , freqY_(freqY)
    , amplitude_(amplitude)
{
}

float Field::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void Field::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    // The centre is kept but not used: the egg-crate is anchored at the picture's corner.
    double angleX[kBatch];
    double angleY[kBatch];
    for (int i = 0; i < count; i++) {
        angleX[i] = static_cast<double>(kPi) * x[i] * freqX_ / width_;
        angleY[i] = static_cast<double>(kPi) * y[i] * freqY_ / height_;
    }
    for (int i = 0; i < count; i++) {
        double sum = Cos(angleX[i]) + Cos(angleY[i]) + 2;
        values[i] = ToFloat(sum * 0.25 * amplitude_);
    }
}

Grid::Grid(float centerX, float centerY, float cellWidth, float cellHeight, float amplitude)
    : centerX_(centerX)
    , centerY_(centerY)
    , cellWidth_(cellWidth)
    , cellHeight_(cellHeight)
    , amplitude_(amplitude)
{
}

float Grid::Calculate(float x, float y)
{
    float value;
    CalculateBatch(&x, &y, 1, &value);
    return value;
}

void Grid::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    double gx[kBatch];
    double gy[kBatch];
    float fx[kBatch];
    float fy[kBatch];
    for (int i = 0; i < count; i++) {
        gx[i] = (static_cast<double>(x[i]) - centerX_) / cellWidth_;
        gy[i] = (static_cast<double>(y[i]) - centerY_) / cellHeight_;
    }
    for (int i = 0; i < count; i++) {
        fx[i] = ToFloat(gx[i] - Floor(gx[i]));
        fy[i] = ToFloat(gy[i] - Floor(gy[i]));
    }
    // Both replacements are exact in float (fx lies in (0.5, 1) there).
    for (int i = 0; i < count; i++) {
        if (fx[i] > 0.5f)
            fx[i] = ToFloat(1 - static_cast<double>(fx[i]));
        if (fy[i] > 0.5f)
            fy[i] = ToFloat(1 - static_cast<double>(fy[i]));
    }
    for (int i = 0; i < count; i++) {
        gx[i] = Sin(static_cast<double>(fx[i]) * kTwoPi);
        gy[i] = Sin(static_cast<double>(fy[i]) * kTwoPi);
    }
    for (int i = 0; i < count; i++) {
        float sx = ToFloat(gx[i]);
        float sy = ToFloat(gy[i]);
        values[i] = ToFloat((1 - static_cast<double>(sx) * sy) * amplitude_);
    }
}

// The picture generator.

namespace {

// Draws from the C library's generator, as the composition uses them.
class Draws {
public:
    Draws(float width, float height)
        : width_(width)
        , height_(height)
    {
    }

    int32 Whole() { return rand(); }
    // A number in [0, 1): the draw times 2^-31, exact in double.
    double Unit() { return rand() * (1.0 / 2147483648.0); }
    // +1 for an odd draw, -1 for an even one.
    double Sign() { return (rand() & 1) != 0 ? 1.0 : -1.0; }
    float CenterX() { return ToFloat(Unit() * (static_cast<double>(width_) - 1)); }
    float CenterY() { return ToFloat(Unit() * (static_cast<double>(height_) - 1)); }
    // s x (n mod 19 + 4): a whole count from 4 to 22 with a random sign.
    float SignedCount()
    {
        double sign = Sign();
        return ToFloat(sign * (Whole() % 19 + 4));
    }

    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    float width_;
    float height_;
};

// Every constructor argument is drawn into a local first, in the order of the draws, because
// the order in which C++ evaluates function arguments is unspecified.

PreCalc* MakeFunc1(Draws& draws)
{
    return new Func1(draws.Width(), draws.Height());
}

PreCalc* MakeLens1(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float power = ToFloat(2.7 * draws.Unit() + 0.3);
    float strength = ToFloat(3 * draws.Unit() - 1.5);
    return new Lens1(centerX, centerY, draws.Width(), draws.Height(), power, strength);
}

PreCalc* MakeTwist(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float amount = ToFloat(9 * draws.Unit() + 1);
    double sign = draws.Sign();
    float spin = ToFloat((1.9 * draws.Unit() + 0.1) * sign);
    return new Twist(centerX, centerY, amount, spin);
}

// The radial kind: spirals and wheels, chosen by a further draw.
PostCalc* MakeRadial(Draws& draws)
{
    int32 variant = draws.Whole() % 6;
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float count = draws.SignedCount();
    float W = draws.Width();
    float H = draws.Height();
    switch (variant) {
    case 0:
        return new SpiralCos(W, H, centerX, centerY, count);
    case 1:
        return new SpiralCos2(W, H, centerX, centerY, ToFloat(9 * draws.Unit() + 1), count);
    case 2:
        return new SpiralLin(W, H, centerX, centerY, count);
    case 3:
        return new SpiralLin2(W, H, centerX, centerY, ToFloat(9 * draws.Unit() + 1), count);
    case 4:
        return new WheelCos(centerX, centerY, count);
    default:
        return new WheelLin(centerX, centerY, count);
    }
}

PostCalc* MakeSnail(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double sign = draws.Sign();
    float winding = ToFloat((1.9 * draws.Unit() + 0.1) * sign);
    return new Snail(draws.Width(), draws.Height(), centerX, centerY, winding);
}

// The circle kind, chosen by a further draw.
PostCalc* MakeCircle(Draws& draws)
{
    int32 variant = draws.Whole() % 2;
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double sign = draws.Sign();
    float rings = ToFloat((14.5 * draws.Unit() + 0.5) * sign);
    if (variant == 0)
        return new CircleCos(centerX, centerY, draws.Width(), draws.Height(), rings);
    return new CircleLin(centerX, centerY, draws.Width(), draws.Height(), rings);
}

PostCalc* MakeGrid(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float cellWidth = ToFloat(385 * draws.Unit() + 15);
    float cellHeight = ToFloat(385 * draws.Unit() + 15);
    float amplitude = ToFloat(0.5 * draws.Unit() + 0.05);
    return new Grid(centerX, centerY, cellWidth, cellHeight, amplitude);
}

PostCalc* MakeWaves(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double signX = draws.Sign();
    float freqX = ToFloat((19 * draws.Unit() + 1) * signX);
    double signY = draws.Sign();
    float freqY = ToFloat((19 * draws.Unit() + 1) * signY);
    return new Waves(centerX, centerY, draws.Width(), draws.Height(), freqX, freqY);
}

PostCalc* MakeField(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float freqX = ToFloat(29 * draws.Unit() + 1);
    float freqY = ToFloat(29 * draws.Unit() + 1);
    float amplitude = ToFloat(0.5 * draws.Unit() + 0.05);
    return new Field(centerX, centerY, draws.Width(), draws.Height(), freqX, freqY, amplitude);
}

PostCalc* MakeHole(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float steepness = ToFloat(draws.Whole() % 5 + 1);
    float sign = ToFloat(draws.Sign());
    return new Hole(centerX, centerY, draws.Width(), draws.Height(), steepness, sign);
}

const int32 kLargestDraw = 2147483647;

template<typename Item>
void EmptyList(BList* list)
{
    while (list->ItemAt(0) != nullptr)
        delete static_cast<Item*>(list->RemoveItem(static_cast<int32>(0)));
}

} // namespace

Function::Function(bool* running, uint8* bits, float width, float height, int colorOffset)
    : running_(running)
    , bits_(bits)
    , width_(width)
    , height_(height)
    , colorOffset_(colorOffset)
    , preCalcs_(new BList(10))
    , postCalcs_(new BList(10))
{
}

Function::~Function()
{
    EmptyList<PreCalc>(preCalcs_);
    delete preCalcs_;
    EmptyList<PostCalc>(postCalcs_);
    delete postCalcs_;
}

void Function::Init()
{
    EmptyList<PreCalc>(preCalcs_);
    EmptyList<PostCalc>(postCalcs_);

    Draws draws(width_, height_);

    // One or two transforms, each kind at most once.
    int32 transformCount = draws.Whole() % 2 + 1;
    int transformQuota[3] = { 1, 1, 1 };
    for (int32 slot = 0; slot < transformCount; slot++) {
        int32 n = draws.Whole();
        if (n == kLargestDraw)
            continue; // n + 1 does not fit: the slot stays empty
        int kind = (n + 1) % 3;
        while (transformQuota[kind] == 0)
            kind = (kind + 1) % 3;
        PreCalc* transform = kind == 0 ? MakeFunc1(draws)
            : kind == 1                ? MakeLens1(draws)
                                       : MakeTwist(draws);
        preCalcs_->AddItem(transform);
        transformQuota[kind]--;
    }

    // Two to five value fields. The kinds 0..6 are radial, snail, circle, grid, waves, field
    // and hole; grid and field draw on one shared quota.
    static const int kQuotaOfKind[7] = { 0, 1, 2, 3, 4, 3, 5 };
    int32 fieldCount = draws.Whole() % 4 + 2;
    int fieldQuota[6] = { 2, 1, 2, 1, 1, 1 };
    for (int32 slot = 0; slot < fieldCount; slot++) {
        int32 n = draws.Whole();
        if (n == kLargestDraw)
            continue;
        int32 k = n + 1;
        bool overflow = false;
        while (fieldQuota[kQuotaOfKind[k % 7]] == 0) {
            if (k == kLargestDraw) {
                overflow = true;
                break;
            }
            k++;
        }
        if (overflow)
            continue;

        int kind = k % 7;
        PostCalc* field = nullptr;
        switch (kind) {
        case 0:
            field = MakeRadial(draws);
            break;
        case 1:
            field = MakeSnail(draws);
            break;
        case 2:
            field = MakeCircle(draws);
            break;
        case 3:
            field = MakeGrid(draws);
            break;
        case 4:
            field = MakeWaves(draws);
            break;
        case 5:
            field = MakeField(draws);
            break;
        default:
            field = MakeHole(draws);
            break;
        }
        postCalcs_->AddItem(field);
        fieldQuota[kQuotaOfKind[kind]]--;
    }
}

bool Function::KeepRunning() const
{
    return std::atomic_ref<bool>(*running_).load(std::memory_order_relaxed);
}

namespace {

// The summed value quantised into the palette half that starts at colorOffset.
// The summed value is quantised in three steps, which Flush runs as three loops so that the
// first and the last can be vectorised: scaling, flooring (rounded to float), and reducing
// modulo 128.
inline double Scaled(double sum)
{
    return sum * 64 + 0.5;
}

inline float Floored(double scaled)
{
    return ToFloat(Floor(scaled));
}

inline uint8 IndexOfFloored(float floored, int colorOffset)
{
    // A floored value that is not finite or does not fit 32 bits counts as -2^31.
    int32 q = floored >= -2147483648.0f && floored < 2147483648.0f ? static_cast<int32>(floored)
                                                                   : INT32_MIN;
    // q modulo 128 taken into 0..127 is, in two's complement, its low seven bits.
    return static_cast<uint8>(colorOffset + (q & 127));
}

// The summed value quantised into the palette half that starts at colorOffset.
inline uint8 PaletteIndex(double sum, int colorOffset)
{
    return IndexOfFloored(Floored(Scaled(sum)), colorOffset);
}

} // namespace

uint8 Function::Evaluate(float sampleX, float sampleY)
{
    // Every transform sees the sample point itself; the last one decides the working point.
    float px = sampleX;
    float py = sampleY;
    for (int32 i = 0; PreCalc* transform = static_cast<PreCalc*>(preCalcs_->ItemAt(i)); i++)
        transform->Calculate(sampleX, sampleY, &px, &py);

    double sum = 0;
    for (int32 i = 0; PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(i)); i++)
        sum += field->Calculate(px, py);
    return PaletteIndex(sum, colorOffset_);
}

// The display reads the frame buffer while it is being drawn: each byte is stored whole, as
// a relaxed atomic store (a plain byte store on the machine).
inline void StorePixel(uint8* pixel, uint8 value)
{
    std::atomic_ref<uint8>(*pixel).store(value, std::memory_order_relaxed);
}

namespace {

// The batch form of an item, looked up by the item's exact class. Items of any other class
// (tests make their own) are evaluated point by point through Calculate.
typedef void (*TransformForm)(
    PreCalc* transform, const float* x, const float* y, int count, float* outX, float* outY);
typedef void (*FieldForm)(
    PostCalc* field, const float* x, const float* y, int count, float* values);

template<typename Kind>
void TransformBatch(
    PreCalc* transform, const float* x, const float* y, int count, float* outX, float* outY)
{
    static_cast<Kind*>(transform)->CalculateBatch(x, y, count, outX, outY);
}

void TransformEach(
    PreCalc* transform, const float* x, const float* y, int count, float* outX, float* outY)
{
    for (int i = 0; i < count; i++)
        transform->Calculate(x[i], y[i], &outX[i], &outY[i]);
}

template<typename Kind>
void FieldBatch(PostCalc* field, const float* x, const float* y, int count, float* values)
{
    static_cast<Kind*>(field)->CalculateBatch(x, y, count, values);
}

void FieldEach(PostCalc* field, const float* x, const float* y, int count, float* values)
{
    for (int i = 0; i < count; i++)
        values[i] = field->Calculate(x[i], y[i]);
}

TransformForm FormOf(PreCalc* transform)
{
    const std::type_info& kind = typeid(*transform);
    if (kind == typeid(Twist))
        return TransformBatch<Twist>;
    if (kind == typeid(Lens1))
        return TransformBatch<Lens1>;
    if (kind == typeid(Func1))
        return TransformBatch<Func1>;
    return TransformEach;
}

FieldForm FormOf(PostCalc* field)
{
    struct Form {
        const std::type_info& kind;
        FieldForm form;
    };
    static const Form kForms[] = {
        { typeid(SpiralLin), FieldBatch<SpiralLin> },
        { typeid(SpiralCos), FieldBatch<SpiralCos> },
        { typeid(SpiralLin2), FieldBatch<SpiralLin2> },
        { typeid(SpiralCos2), FieldBatch<SpiralCos2> },
        { typeid(Snail), FieldBatch<Snail> },
        { typeid(WheelLin), FieldBatch<WheelLin> },
        { typeid(WheelCos), FieldBatch<WheelCos> },
        { typeid(CircleLin), FieldBatch<CircleLin> },
        { typeid(CircleCos), FieldBatch<CircleCos> },
        { typeid(Hole), FieldBatch<Hole> },
        { typeid(Waves), FieldBatch<Waves> },
        { typeid(Field), FieldBatch<Field> },
        { typeid(Grid), FieldBatch<Grid> },
    };
    const std::type_info& kind = typeid(*field);
    for (const Form& form : kForms) {
        if (form.kind == kind)
            return form.form;
    }
    return FieldEach;
}

// The forms of the first items of each list are looked up once per Draw; longer lists than
// Init makes look the rest up at every batch.
const int kKnownForms = 8;

} // namespace

// Draw evaluates its pixels a batch at a time: each transform and each field runs its batch
// form over all the batch's points before the next one runs. Every pixel still gets the same
// calls, in the same order, and the same sum as Evaluate gives it.
struct Function::Batch {
    Batch(const BList* preCalcs, const BList* postCalcs)
    {
        for (int32 i = 0; i < kKnownForms; i++) {
            if (PreCalc* transform = static_cast<PreCalc*>(preCalcs->ItemAt(i)))
                transformForms[i] = FormOf(transform);
            if (PostCalc* field = static_cast<PostCalc*>(postCalcs->ItemAt(i)))
                fieldForms[i] = FormOf(field);
        }
    }

    TransformForm transformForms[kKnownForms] = {};
    FieldForm fieldForms[kKnownForms] = {};
    float sampleX[kBatch];
    float sampleY[kBatch];
    int64 offset[kBatch];
};

// Evaluates and writes the first count pixels of the batch.
void Function::Flush(Batch& batch, int count)
{
    // Every transform sees the sample points themselves; the last one decides the working
    // points.
    float px[kBatch];
    float py[kBatch];
    for (int i = 0; i < count; i++) {
        px[i] = batch.sampleX[i];
        py[i] = batch.sampleY[i];
    }
    for (int32 t = 0; PreCalc* transform = static_cast<PreCalc*>(preCalcs_->ItemAt(t)); t++) {
        TransformForm form = t < kKnownForms ? batch.transformForms[t] : FormOf(transform);
        form(transform, batch.sampleX, batch.sampleY, count, px, py);
    }

    double sums[kBatch];
    float values[kBatch];
    for (int i = 0; i < count; i++)
        sums[i] = 0;
    for (int32 f = 0; PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(f)); f++) {
        FieldForm form = f < kKnownForms ? batch.fieldForms[f] : FormOf(field);
        form(field, px, py, count, values);
        for (int i = 0; i < count; i++)
            sums[i] += values[i];
    }

    float floored[kBatch];
    uint8 indices[kBatch];
    const int colorOffset = colorOffset_;
    for (int i = 0; i < count; i++)
        sums[i] = Scaled(sums[i]);
    for (int i = 0; i < count; i++)
        floored[i] = Floored(sums[i]);
    for (int i = 0; i < count; i++)
        indices[i] = IndexOfFloored(floored[i], colorOffset);
    for (int i = 0; i < count; i++)
        StorePixel(bits_ + batch.offset[i], indices[i]);
}

void Function::Draw(float x, float y)
{
    // The rings only stay inside the picture for a centre inside it (its far edges included).
    if (!(x >= 0 && x <= width_ && y >= 0 && y <= height_))
        return;

    const int rowLength = static_cast<int>(width_);
    const double width = width_;
    const double height = height_;
    // The bounds and cursors are kept in double: they stay exact, so a fractional centre
    // still reaches every pixel exactly once.
    double left = static_cast<double>(x) - 1;
    double right = x;
    double top = static_cast<double>(y) - 1;
    double bottom = y;
    Batch batch(preCalcs_, postCalcs_);
    int queued = 0;
    // Adds a pixel to the batch, and evaluates the batch once it is full. The position is
    // exact; the sample point is its nearest float.
    auto queue = [&](double column, double row) {
        batch.sampleX[queued] = ToFloat(column);
        batch.sampleY[queued] = ToFloat(row);
        batch.offset[queued] = static_cast<int64>(row) * rowLength + static_cast<int64>(column);
        if (++queued == kBatch) {
            Flush(batch, queued);
            queued = 0;
        }
    };

    for (;;) {
        if (!(top >= 0 || right < width || bottom < height || left >= 0))
            return;
        if (!KeepRunning())
            return;

        if (top >= 0) {
            for (double h = left + 1; h < right; h += 1)
                queue(h, top);
            top -= 1;
        }
        if (right < width) {
            for (double v = top + 1; v < bottom; v += 1)
                queue(right, v);
            right += 1;
        }
        if (bottom < height) {
            for (double h = right - 1; h > left; h -= 1)
                queue(h, bottom);
            bottom += 1;
        }
        if (left >= 0) {
            for (double v = bottom - 1; v > top; v -= 1)
                queue(left, v);
            left -= 1;
        }
        // The ring is complete before the pause.
        Flush(batch, queued);
        queued = 0;

        int32 speed = read_setting(&Settings::drawing_speed);
        if (speed != 11)
            Pause(2000 * (10 - static_cast<bigtime_t>(speed)));
    }
}

void Function::Pause(bigtime_t microseconds)
{
    // Stored settings may hold any speed, and a very low one asks for pauses of days.
    PauseWhileRunning(*running_, [microseconds] { return microseconds; });
}

void Function::DrawPixel(float x, float y, int rowLength)
{
    StorePixel(bits_ + static_cast<int64>(static_cast<int32>(y)) * rowLength + static_cast<int32>(x),
        Evaluate(x, y));
}
