// The Cartesian fields, over x and y, each written in its batch form.

#include "Functions.h"

#include "Geometry.h"

using namespace pattern_geometry;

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

