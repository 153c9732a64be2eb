// The picture model: coordinate transforms, value fields, and the Function that composes
// them at random and renders one picture into one half of the palette.
//
// All arithmetic is done in double and rounded to float exactly where a step says so; the
// results are meant to be reproducible to the bit, so keep the order of every expression.
#pragma once

#include <SupportDefs.h>

class BList;

// Every transform and field below also has a batch form, CalculateBatch, which Draw calls
// instead of Calculate: it evaluates count points (at most this many) at once and gives
// each exactly what Calculate gives it. The library calls for different points do not
// depend on each other, so done together they overlap in the processor. Its outputs must not
// overlap its inputs.
const int kCalculateBatchSize = 64;

// A coordinate transform. Calculate writes both outputs and reads neither.
class PreCalc {
public:
    virtual ~PreCalc();
    virtual void Calculate(float x, float y, float* outX, float* outY) = 0;
};

// A scalar value field. Calculate gives a finite value at every point.
class PostCalc {
public:
    virtual ~PostCalc();
    virtual float Calculate(float x, float y) = 0;
};

// Transforms.

class Twist : public PreCalc {
public:
    Twist(float centerX, float centerY, float amount, float spin);
    void Calculate(float x, float y, float* outX, float* outY) override;
    void CalculateBatch(const float* x, const float* y, int count, float* outX, float* outY);

private:
    float centerX_;
    float centerY_;
    float amount_;
    float spin_;
};

class Lens1 : public PreCalc {
public:
    Lens1(float centerX, float centerY, float width, float height, float power, float strength);
    void Calculate(float x, float y, float* outX, float* outY) override;
    void CalculateBatch(const float* x, const float* y, int count, float* outX, float* outY);

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float power_;
    float strength_;
    float maxRadius_;
};

class Func1 : public PreCalc {
public:
    Func1(float width, float height);
    void Calculate(float x, float y, float* outX, float* outY) override;
    void CalculateBatch(const float* x, const float* y, int count, float* outX, float* outY);

private:
    float width_;
    float height_;
};

// Polar fields.

class SpiralLin : public PostCalc {
public:
    SpiralLin(float width, float height, float centerX, float centerY, float arms);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
};

class SpiralCos : public PostCalc {
public:
    SpiralCos(float width, float height, float centerX, float centerY, float arms);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
};

class SpiralLin2 : public PostCalc {
public:
    SpiralLin2(float width, float height, float centerX, float centerY, float falloff, float arms);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
    float falloff_;
};

class SpiralCos2 : public PostCalc {
public:
    SpiralCos2(float width, float height, float centerX, float centerY, float falloff, float arms);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float arms_;
    float falloff_;
};

class Snail : public PostCalc {
public:
    Snail(float width, float height, float centerX, float centerY, float winding);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float width_;
    float height_;
    float centerX_;
    float centerY_;
    float winding_;
};

class WheelLin : public PostCalc {
public:
    WheelLin(float centerX, float centerY, float spokes);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float spokes_;
};

class WheelCos : public PostCalc {
public:
    WheelCos(float centerX, float centerY, float spokes);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float spokes_;
};

// Radial fields.

class CircleLin : public PostCalc {
public:
    CircleLin(float centerX, float centerY, float width, float height, float rings);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float rings_;
};

class CircleCos : public PostCalc {
public:
    CircleCos(float centerX, float centerY, float width, float height, float rings);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float rings_;
};

class Hole : public PostCalc {
public:
    Hole(float centerX, float centerY, float width, float height, float steepness, float sign);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float maxRadius_;
    float steepness_;
    float sign_;
};

// Plane fields.

class Waves : public PostCalc {
public:
    Waves(float centerX, float centerY, float width, float height, float freqX, float freqY);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float freqX_;
    float freqY_;
};

class Field : public PostCalc {
public:
    Field(float centerX, float centerY, float width, float height, float freqX, float freqY,
        float amplitude);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

private:
    float centerX_;
    float centerY_;
    float width_;
    float height_;
    float freqX_;
    float freqY_;
    float amplitude_;
};

class Grid : public PostCalc {
public:
    Grid(float centerX, float centerY, float cellWidth, float cellHeight, float amplitude);
    float Calculate(float x, float y) override;
    void CalculateBatch(const float* x, const float* y, int count, float* values);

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
    // Evaluates and writes one pixel, with no checks at all.
    void DrawPixel(float x, float y, int rowLength);

private:
    // Tests compose pictures of chosen fields through this.
    friend class FunctionInspector;

    // Pixels that Draw has reached but not yet evaluated; see Flush.
    struct Batch;

    uint8 Evaluate(float sampleX, float sampleY);
    void Flush(Batch& batch, int count);
    void Pause(bigtime_t microseconds);
    bool KeepRunning() const;

    bool* running_;
    uint8* bits_;
    float width_;
    float height_;
    int colorOffset_;
    BList* preCalcs_;
    BList* postCalcs_;
};
