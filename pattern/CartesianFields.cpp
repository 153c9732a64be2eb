// The Cartesian fields, over x and y, each written in its batch form.

#include "Functions.h"

#include "Geometry.h"

using namespace pattern_geometry;

namespace {

PATTERN_LOOPS void WavesLoops(float centerX, float centerY, float freqX, float freqY,
    double sides, const float* x, const float* y, int count, float* __restrict values)
{
    for (int i = 0; i < count; i++) {
        double t = ((static_cast<double>(x[i]) - centerX) * freqX
                       + (static_cast<double>(y[i]) - centerY) * freqY)
            / sides;
        // No phase is taken: the plane is not wrapped here, the renderer's modulo does that.
        values[i] = ToFloat((t - 0.5) * 1.999);
    }
}

} // namespace

Waves::Waves(float centerX, float centerY, float width, float height, float freqX, float freqY)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , freqX_(freqX)
    , freqY_(freqY)
{
}

void Waves::CalculateBatch(const float* x, const float* y, int count, float* __restrict values)
{
    RunLoops<WavesLoops>(centerX_, centerY_, freqX_, freqY_,
        static_cast<double>(width_) + height_, x, y, count, values);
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

namespace {

// cos(pi v freq / side), for either axis of Field.
PATTERN_LOOPS void FieldAxisLoops(
    const float* v, int count, float freq, float side, double* __restrict parts)
{
    for (int i = 0; i < count; i++)
        parts[i] = static_cast<double>(kPi) * v[i] * freq / side;
    for (int i = 0; i < count; i++)
        parts[i] = Cos(parts[i]);
}

void FieldAxisParts(const float* v, int count, float freq, float side, double* parts)
{
    RunLoops<FieldAxisLoops>(v, count, freq, side, parts);
}

PATTERN_LOOPS void GridPhaseLoops(
    const float* v, int count, float centre, float cell, double* __restrict parts)
{
    for (int i = 0; i < count; i++)
        parts[i] = (static_cast<double>(v[i]) - centre) / cell;
}

// parts holds the quotients, floors their floors.
PATTERN_LOOPS void GridSineLoops(const double* floors, int count, double* __restrict parts)
{
    float f[kBatch];
    for (int i = 0; i < count; i++)
        f[i] = ToFloat(parts[i] - floors[i]);
    // The replacement is exact in float (f lies in (0.5, 1) there). The sines' arguments are
    // worked out here too, so that the calls have a loop of their own.
    for (int i = 0; i < count; i++) {
        if (f[i] > 0.5f)
            f[i] = ToFloat(1 - static_cast<double>(f[i]));
        parts[i] = static_cast<double>(f[i]) * kTwoPi;
    }
    for (int i = 0; i < count; i++)
        parts[i] = Sin(parts[i]);
    for (int i = 0; i < count; i++)
        parts[i] = ToFloat(parts[i]);
}

// For either axis of Grid: the phase f of (v - centre) / cell, rounded to float, mirrored
// into [0, 0.5]; then sin(2pi f), rounded to float.
void GridAxisParts(const float* v, int count, float centre, float cell, double* parts)
{
    double floors[kBatch];
    RunLoops<GridPhaseLoops>(v, count, centre, cell, parts);
    FloorEach(parts, count, floors);
    RunLoops<GridSineLoops>(static_cast<const double*>(floors), count, parts);
}

inline float FieldJoin(double partX, double partY, float amplitude)
{
    return ToFloat((partX + partY + 2) * 0.25 * amplitude);
}

inline float GridJoin(double partX, double partY, float amplitude)
{
    return ToFloat((1 - partX * partY) * amplitude);
}

PATTERN_LOOPS void FieldJoinLoops(const double* partX, const double* partY, int count,
    float amplitude, float* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = FieldJoin(partX[i], partY[i], amplitude);
}

PATTERN_LOOPS void GridJoinLoops(const double* partX, const double* partY, int count,
    float amplitude, float* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = GridJoin(partX[i], partY[i], amplitude);
}

// The joins of parts read from per-column and per-row tables, in the same loop as the join.
PATTERN_LOOPS void FieldJoinAtLoops(const double* partsX, const double* partsY,
    const int32* column, const int32* row, int count, float amplitude, float* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = FieldJoin(partsX[column[i]], partsY[row[i]], amplitude);
}

PATTERN_LOOPS void GridJoinAtLoops(const double* partsX, const double* partsY,
    const int32* column, const int32* row, int count, float amplitude, float* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = GridJoin(partsX[column[i]], partsY[row[i]], amplitude);
}

} // namespace

// The centre is kept but not used: the egg-crate is anchored at the picture's corner.
void Field::PartsOfX(const float* x, int count, double* __restrict parts)
{
    FieldAxisParts(x, count, freqX_, width_, parts);
}

void Field::PartsOfY(const float* y, int count, double* __restrict parts)
{
    FieldAxisParts(y, count, freqY_, height_, parts);
}

void Field::JoinParts(
    const double* partX, const double* partY, int count, float* __restrict values)
{
    RunLoops<FieldJoinLoops>(partX, partY, count, amplitude_, values);
}

void Field::JoinPartsAt(const double* partsX, const double* partsY, const int32* column,
    const int32* row, int count, float* __restrict values)
{
    RunLoops<FieldJoinAtLoops>(partsX, partsY, column, row, count, amplitude_, values);
}

Grid::Grid(float centerX, float centerY, float cellWidth, float cellHeight, float amplitude)
    : centerX_(centerX)
    , centerY_(centerY)
    , cellWidth_(cellWidth)
    , cellHeight_(cellHeight)
    , amplitude_(amplitude)
{
}

void Grid::PartsOfX(const float* x, int count, double* __restrict parts)
{
    GridAxisParts(x, count, centerX_, cellWidth_, parts);
}

void Grid::PartsOfY(const float* y, int count, double* __restrict parts)
{
    GridAxisParts(y, count, centerY_, cellHeight_, parts);
}

void Grid::JoinParts(const double* partX, const double* partY, int count, float* __restrict values)
{
    RunLoops<GridJoinLoops>(partX, partY, count, amplitude_, values);
}

void Grid::JoinPartsAt(const double* partsX, const double* partsY, const int32* column,
    const int32* row, int count, float* __restrict values)
{
    RunLoops<GridJoinAtLoops>(partsX, partsY, column, row, count, amplitude_, values);
}

void AxisPartsPostCalc::CalculateBatch(const float* x, const float* y, int count, float* values)
{
    double partX[kBatch];
    double partY[kBatch];
    PartsOfX(x, count, partX);
    PartsOfY(y, count, partY);
    JoinParts(partX, partY, count, values);
}

void AxisPartsPostCalc::JoinPartsAt(const double* partsX, const double* partsY,
    const int32* column, const int32* row, int count, float* values)
{
    double partX[kBatch];
    double partY[kBatch];
    for (int i = 0; i < count; i++) {
        partX[i] = partsX[column[i]];
        partY[i] = partsY[row[i]];
    }
    JoinParts(partX, partY, count, values);
}
