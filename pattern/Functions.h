// The picture model: coordinate transforms, value fields, and the Function that composes
// them at random and renders one picture into one half of the palette.
//
// All arithmetic is done in double and rounded to float exactly where a step says so; the
// results are meant to be reproducible to the bit, so keep the order of every expression.
#pragma once

#include <SupportDefs.h>

#include <vector>

class BList;

// Draw evaluates its pixels in batches of at most this many points.
const int kCalculateBatchSize = 128;

// A coordinate transform. Calculate writes both outputs and reads neither.
class PreCalc {
public:
    virtual ~PreCalc() = default;
    virtual void Calculate(float x, float y, float* outX, float* outY) = 0;
    // The same for count points (at most kCalculateBatchSize) at once, each given exactly
    // what Calculate gives it; the outputs must not overlap the inputs. The renderer calls
    // only this. Unless a class has a batch form of its own, it runs Calculate point by point.
    virtual void CalculateBatch(const float* x, const float* y, int count, float* outX, float* outY)
    {
        for (int i = 0; i < count; i++)
            Calculate(x[i], y[i], &outX[i], &outY[i]);
    }
    // True when outX depends on x alone and outY on y alone: Draw then maps each column and
    // each row once instead of every pixel.
    virtual bool MapsAxesApart() const { return false; }
};

// A scalar value field. Calculate gives a finite value at every point.
class PostCalc {
public:
    virtual ~PostCalc() = default;
    virtual float Calculate(float x, float y) = 0;
    // The values of count points at once, as PreCalc's batch form.
    virtual void CalculateBatch(const float* x, const float* y, int count, float* values)
    {
        for (int i = 0; i < count; i++)
            values[i] = Calculate(x[i], y[i]);
    }
};

// The transforms and fields below are written once, in their batch form, and their Calculate
// is the batch of one point. The library calls for different points do not depend on each
// other, so done together they overlap in the processor.
class BatchPreCalc : public PreCalc {
public:
    void Calculate(float x, float y, float* outX, float* outY) final
    {
        CalculateBatch(&x, &y, 1, outX, outY);
    }
    void CalculateBatch(const float* x, const float* y, int count, float* outX, float* outY)
        override = 0;
};

class BatchPostCalc : public PostCalc {
public:
    float Calculate(float x, float y) final
    {
        float value;
        CalculateBatch(&x, &y, 1, &value);
        return value;
    }
    void CalculateBatch(const float* x, const float* y, int count, float* values) override = 0;
};

// A field whose value joins a part that follows x alone with a part that follows y alone.
// Its batch form is the join of the two parts, so that where the working points follow the
// columns and rows (no transform, or one that maps the axes apart), Draw can work each
// column's and each row's part out once.
class AxisPartsPostCalc : public BatchPostCalc {
public:
    void CalculateBatch(const float* x, const float* y, int count, float* values) final;
    virtual void PartsOfX(const float* x, int count, double* parts) = 0;
    virtual void PartsOfY(const float* y, int count, double* parts) = 0;
    virtual void JoinParts(const double* partX, const double* partY, int count, float* values)
        = 0;
    // JoinParts of the parts partsX[column[i]] and partsY[row[i]], as Draw reads them from its
    // tables. Unless a class reads them in its own join, they are gathered first.
    virtual void JoinPartsAt(const double* partsX, const double* partsY, const int32* column,
        const int32* row, int count, float* values);
};

// Transforms.

class Twist : public BatchPreCalc {
public:
    Twist(float centerX, float centerY, float amount, float spin);
    void CalculateBatch(
        const float* x, const float* y, int count, float* outX, float* outY) override;

private:
    float centerX_;
    float centerY_;
    float amount_;
    float spin_;
};

class Lens1 : public BatchPreCalc {
public:
    Lens1(float centerX, float centerY, float width, float height, float power, float strength);
    void CalculateBatch(
        const float* x, const float* y, int count, float* outX, float* outY) override;

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float power_;
    float strength_;
    float maxRadius_;
};

class Func1 : public BatchPreCalc {
public:
    Func1(float width, float height);
    void CalculateBatch(
        const float* x, const float* y, int count, float* outX, float* outY) override;
    bool MapsAxesApart() const override { return true; }

private:
    float width_;
    float height_;
};

// Polar fields.

class SpiralLin : public BatchPostCalc {
public:
    SpiralLin(float width, float height, float centerX, float centerY, float arms);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
};

class SpiralCos : public BatchPostCalc {
public:
    SpiralCos(float width, float height, float centerX, float centerY, float arms);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
};

class SpiralLin2 : public BatchPostCalc {
public:
    SpiralLin2(float width, float height, float centerX, float centerY, float falloff, float arms);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
    float falloff_;
};

class SpiralCos2 : public BatchPostCalc {
public:
    SpiralCos2(float width, float height, float centerX, float centerY, float falloff, float arms);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
    float falloff_;
};

class Snail : public BatchPostCalc {
public:
    Snail(float width, float height, float centerX, float centerY, float winding);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float winding_;
};

class WheelLin : public BatchPostCalc {
public:
    WheelLin(float centerX, float centerY, float spokes);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float spokes_;
};

class WheelCos : public BatchPostCalc {
public:
    WheelCos(float centerX, float centerY, float spokes);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float spokes_;
};

// Radial fields.

class CircleLin : public BatchPostCalc {
public:
    CircleLin(float centerX, float centerY, float width, float height, float rings);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float rings_;
};

class CircleCos : public BatchPostCalc {
public:
    CircleCos(float centerX, float centerY, float width, float height, float rings);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float rings_;
};

class Hole : public BatchPostCalc {
public:
    Hole(float centerX, float centerY, float width, float height, float steepness, float sign);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float steepness_;
    float sign_;
};

// Cartesian fields.

class Waves : public BatchPostCalc {
public:
    Waves(float centerX, float centerY, float width, float height, float freqX, float freqY);
    void CalculateBatch(const float* x, const float* y, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float freqX_;
    float freqY_;
};

class Field : public AxisPartsPostCalc {
public:
    Field(float centerX, float centerY, float width, float height, float freqX, float freqY,
        float amplitude);
    void PartsOfX(const float* x, int count, double* parts) override;
    void PartsOfY(const float* y, int count, double* parts) override;
    void JoinParts(const double* partX, const double* partY, int count, float* values) override;
    void JoinPartsAt(const double* partsX, const double* partsY, const int32* column,
        const int32* row, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float freqX_;
    float freqY_;
    float amplitude_;
};

class Grid : public AxisPartsPostCalc {
public:
    Grid(float centerX, float centerY, float cellWidth, float cellHeight, float amplitude);
    void PartsOfX(const float* x, int count, double* parts) override;
    void PartsOfY(const float* y, int count, double* parts) override;
    void JoinParts(const double* partX, const double* partY, int count, float* values) override;
    void JoinPartsAt(const double* partsX, const double* partsY, const int32* column,
        const int32* row, int count, float* values) override;

private:
    float centerX_;
    float centerY_;
    float cellWidth_;
    float cellHeight_;
    float amplitude_;
};

// One picture generator: a random composition of transforms and value fields, drawn ring by
// ring around a centre into the frame buffer, in the palette half that starts at colorOffset.
class Function {
public:
    Function(bool* running, uint8* bits, float width, float height, int colorOffset);
    ~Function();

    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // Replaces the composition with a new random one.
    void Init();
    // Renders the whole picture around (x, y); returns early, between two rings, once the
    // running flag reads false. A centre outside the picture draws nothing.
    void Draw(float x, float y);
    // Evaluates and writes one pixel as Draw does, with no checks at all.
    void DrawPixel(float x, float y, int rowLength);

private:
    // Tests compose pictures of chosen fields through this.
    friend class FunctionInspector;

    // Pixels reached but not yet evaluated; Flush evaluates and writes them.
    struct Batch;

    // Empties both lists, deleting every transform and field.
    void DeleteComposition();
    PreCalc* LastTransform() const;
    // Where the working points follow the columns and rows (no transform, or one that maps
    // the axes apart), works out each column's and each row's working point, and the parts
    // of the fields that join axis parts, once for the whole picture, for a centre with
    // these fractional parts.
    void PrepareAxisTables(Batch& batch, double fractionX, double fractionY);
    void PrepareFieldParts(Batch& batch);
    void Flush(Batch& batch, int count);
    template<typename JoinAxisField>
    void SumFields(Batch& batch, const float* px, const float* py, int count, double* sums,
        JoinAxisField joinAxisField);
    // Draw's ring walk: one pixel, or one side of a ring (see Renderer.cpp).
    enum class Side { kAlongRow, kAlongColumn };
    void QueuePixel(Batch& batch, double column, double row);
    void QueueSide(Batch& batch, Side side, double across, double first, double step, double end,
        bool wholeSteps);
    bool QueueRuns(Batch& batch, Side side, double across, double first, double step, int64 count);
    void FlushRun(Batch& batch, Side side, int32 across, int32 along, bool downwards, int count);
    void Pause(bigtime_t microseconds);
    bool KeepRunning() const;

    bool* running_;
    uint8* bits_;
    float width_;
    float height_;
    int colorOffset_;
    BList* preCalcs_;
    BList* postCalcs_;
    // The working x of columns 0 to trunc(width) and y of rows 0 to trunc(height) (the last
    // one is reached only where a side is not a whole number); then, in blocks of as many,
    // the parts of the first fields that join axis parts.
    std::vector<float> columnX_;
    std::vector<float> rowY_;
    std::vector<double> fieldPartsX_;
    std::vector<double> fieldPartsY_;
};
