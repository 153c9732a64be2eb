// Steps that the batch forms of the transforms and fields share: rounding to float, pi, the
// distance from a centre and the polar angle around it.
#pragma once

#include "Functions.h"
#include "PatternMath.h"
#include "WideLoops.h"

namespace pattern_geometry {

using namespace pattern_math;
using pattern_loops::RunLoops;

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
// The classes' batch outputs are __restrict: otherwise a store to an output float could
// change a member, and every member would be loaded and widened again for every point.

inline void SqrtEach(double* values, int count)
{
    for (int i = 0; i < count; i++)
        values[i] = Sqrt(values[i]);
}

// floor of every value, in a loop of its own: in the AVX2 form one rounding instruction for
// four values (see WideLoops.h).
void FloorEach(const double* values, int count, double* floors);

inline double SquaredDistance(float centerX, float centerY, float x, float y)
{
    double dx = static_cast<double>(centerX) - x;
    double dy = static_cast<double>(centerY) - y;
    return dx * dx + dy * dy;
}

// Distances from a centre, unrounded.
inline void Distances(float centerX, float centerY, const float* x, const float* y, int count,
    double* distances)
{
    for (int i = 0; i < count; i++)
        distances[i] = SquaredDistance(centerX, centerY, x[i], y[i]);
    SqrtEach(distances, count);
}

// Distances from a centre, rounded to float.
inline void RoundedDistances(
    float centerX, float centerY, const float* x, const float* y, int count, float* r)
{
    double distances[kBatch];
    Distances(centerX, centerY, x, y, count, distances);
    for (int i = 0; i < count; i++)
        r[i] = ToFloat(distances[i]);
}

// The rounded distance r and the polar angle theta of every point around a centre. The angle
// is measured with y counted upwards, in the range -pi/2 to 3pi/2, and is finite at the
// centre itself.
void PolarCoordinates(float centerX, float centerY, const float* x, const float* y, int count,
    float* r, double* theta);

} // namespace pattern_geometry
