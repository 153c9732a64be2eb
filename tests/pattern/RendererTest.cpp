// The picture renderer: ring order, clipping, exact coverage, pauses, stops and the
// quantisation of the summed fields.

#include "FunctionInspector.h"
#include "Settings.h"
#include "SnoozeRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kPixels = kWidth * kHeight;
const int kGuard = 64;

struct Pixel {
    int column;
    int row;
    bool operator==(const Pixel&) const = default;
};

// A frame buffer with guard bytes on both sides, and a Function whose only field records
// where it is sampled.
class RendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        snooze_recorder::Reset();
        record_ = defaults;
        put_settings_in_force(&record_);
        memory_.assign(kPixels + 2 * kGuard, kSentinel);
    }
    void TearDown() override
    {
        put_settings_in_force(nullptr);
        snooze_recorder::Reset();
    }

    uint8* Bits() { return memory_.data() + kGuard; }

    Function& MakeFunction(int colorOffset = 0, float value = 0)
    {
        function_ = std::make_unique<Function>(&running_, Bits(), kWidth, kHeight, colorOffset);
        FunctionInspector::Add(*function_, new RecordingField(&samples_, value));
        return *function_;
    }

    // The sample points, mapped back to the pixels they were written to.
    std::vector<Pixel> SampledPixels() const
    {
        std::vector<Pixel> pixels;
        for (const auto& sample : samples_)
            pixels.push_back({ static_cast<int>(sample.x), static_cast<int>(sample.y) });
        return pixels;
    }

    int WrittenBytes() const
    {
        int written = 0;
        for (int i = 0; i < kPixels; i++)
            written += memory_[kGuard + i] != kSentinel;
        return written;
    }

    bool GuardsUntouched() const
    {
        for (int i = 0; i < kGuard; i++) {
            if (memory_[i] != kSentinel || memory_[kGuard + kPixels + i] != kSentinel)
                return false;
        }
        return true;
    }

    static constexpr uint8 kSentinel = 200;
    Settings record_;
    bool running_ = true;
    std::vector<uint8> memory_;
    std::vector<RecordingField::Sample> samples_;
    std::unique_ptr<Function> function_;
};

TEST_F(RendererTest, FirstRingsRunClockwiseFromAboveTheCentre)
{
    struct Case {
        float x, y;
        std::vector<Pixel> first;
    };
    const Case cases[] = {
        { 5, 5, { { 5, 4 }, { 5, 5 }, { 4, 5 }, { 4, 4 }, { 4, 3 }, { 5, 3 }, { 6, 3 }, { 6, 4 } } },
        { 0, 0, { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } },
        { 640, 480, { { 639, 479 } } },
        { 320, 240, { { 320, 239 }, { 320, 240 }, { 319, 240 }, { 319, 239 }, { 319, 238 } } },
    };
    for (const Case& c : cases) {
        samples_.clear();
        MakeFunction().Draw(c.x, c.y);
        std::vector<Pixel> pixels = SampledPixels();
        ASSERT_GE(pixels.size(), c.first.size());
        pixels.resize(c.first.size());
        EXPECT_EQ(pixels, c.first) << "centre " << c.x << ", " << c.y;
    }
}

TEST_F(RendererTest, FractionalCentreSamplesShiftedPositions)
{
    MakeFunction().Draw(321.37f, 200.81f);
    ASSERT_GE(samples_.size(), 4u);
    const float fx = 321.37f - 321;
    const float fy = 200.81f - 200;
    const std::pair<int, int> ring0[] = { { 321, 199 }, { 321, 200 }, { 320, 200 }, { 320, 199 } };
    for (int i = 0; i < 4; i++) {
        // The sample point is the float nearest to the exact shifted position.
        double centreX = 321.37f;
        double centreY = 200.81f;
        EXPECT_EQ(samples_[i].x, static_cast<float>(centreX + (ring0[i].first - 321)));
        EXPECT_EQ(samples_[i].y, static_cast<float>(centreY + (ring0[i].second - 200)));
        EXPECT_EQ(static_cast<int>(samples_[i].x), ring0[i].first);
        EXPECT_NEAR(samples_[i].x - ring0[i].first, fx, 1e-4);
        EXPECT_NEAR(samples_[i].y - ring0[i].second, fy, 1e-4);
    }
}

// For every centre inside the picture each pixel is written exactly once, nothing outside
// the picture is touched, and the number of rings is the distance to the farthest side.
TEST_F(RendererTest, EveryPixelExactlyOnce)
{
    const std::pair<float, float> centres[] = {
        { 5, 5 },
        { 0, 0 },
        { 640, 480 },
        { 0, 480 },
        { 640, 0 },
        { 320, 240 },
        { 160, 359 },
        { 321.37f, 200.81f },
        { 467.8453369140625f, 157.52195739746094f },
        { 0.99999994f, 479.99997f },
        { 639.99994f, 0.5f },
        // Off the grid of 2^-30 on which a side's positions are worked out in one loop:
        // the cursors step one by one.
        { 0.001f, 0.3f },
        { 639.3f, 0.00123f },
    };
    for (auto [x, y] : centres) {
        SCOPED_TRACE(testing::Message() << "centre " << x << ", " << y);
        samples_.clear();
        snooze_recorder::Reset();
        memory_.assign(kPixels + 2 * kGuard, kSentinel);
        MakeFunction(0, 0).Draw(x, y);

        ASSERT_EQ(samples_.size(), static_cast<size_t>(kPixels));
        EXPECT_EQ(WrittenBytes(), kPixels);
        EXPECT_TRUE(GuardsUntouched());

        // Each sample is the nearest float to (column + fx, row + fy) of a distinct pixel.
        const double fx = x - std::floor(static_cast<double>(x));
        const double fy = y - std::floor(static_cast<double>(y));
        std::vector<uint8> seen(kPixels, 0);
        for (const auto& sample : samples_) {
            int column = static_cast<int>(std::lround(sample.x - fx));
            int row = static_cast<int>(std::lround(sample.y - fy));
            ASSERT_TRUE(column >= 0 && column < kWidth && row >= 0 && row < kHeight);
            ASSERT_EQ(sample.x, static_cast<float>(column + fx));
            ASSERT_EQ(sample.y, static_cast<float>(row + fy));
            ASSERT_EQ(seen[row * kWidth + column]++, 0) << column << ", " << row;
        }

        // Left and top edges run while their bound is >= 0, right and bottom while it is
        // below the size: floor(x) and ceil(W - x) rings, floor(y) and ceil(H - y).
        double rings = std::max({ std::floor(static_cast<double>(x)),
            std::ceil(kWidth - static_cast<double>(x)), std::floor(static_cast<double>(y)),
            std::ceil(kHeight - static_cast<double>(y)) });
        EXPECT_EQ(snooze_recorder::calls.size(), static_cast<size_t>(rings));
    }
}

TEST_F(RendererTest, CentreOutsideThePictureWritesNothing)
{
    const std::pair<float, float> centres[] = {
        { -0.5f, 240 },
        { 640.5f, 240 },
        { 320, -1 },
        { 320, 481 },
        { 1e30f, 1e30f },
        { std::numeric_limits<float>::quiet_NaN(), 240 },
        { 320, std::numeric_limits<float>::infinity() },
    };
    for (auto [x, y] : centres) {
        MakeFunction().Draw(x, y);
        EXPECT_EQ(samples_.size(), 0u) << x << ", " << y;
        EXPECT_EQ(WrittenBytes(), 0);
        EXPECT_TRUE(snooze_recorder::calls.empty());
    }
}

TEST_F(RendererTest, PauseAfterEveryRingFollowsTheDrawingSpeed)
{
    struct Case {
        int32 speed;
        bool sleeps;
        bigtime_t pause;
    };
    const Case cases[] = {
        { 11, false, 0 },
        { 10, true, 0 },
        { 9, true, 2000 },
        { 5, true, 10000 },
        { 1, true, 18000 },
        { 12, true, -4000 },
        { std::numeric_limits<int32>::max(), true, 2000 * (10 - 2147483647LL) },
    };
    for (const Case& c : cases) {
        snooze_recorder::Reset();
        record_.drawing_speed = c.speed;
        MakeFunction().Draw(320, 240);
        SCOPED_TRACE(testing::Message() << "drawing_speed " << c.speed);
        if (!c.sleeps) {
            EXPECT_TRUE(snooze_recorder::calls.empty());
            continue;
        }
        ASSERT_EQ(snooze_recorder::calls.size(), 320u);
        for (bigtime_t pause : snooze_recorder::calls)
            ASSERT_EQ(pause, c.pause);
    }
}

// Speeds below the panel's range would give pauses of many seconds, up to weeks: those are
// cut into ticks that each look at the running flag, so a stop still ends the picture soon.
TEST_F(RendererTest, LongPausesAreSlicedAndAnswerAStop)
{
    record_.drawing_speed = std::numeric_limits<int32>::min();
    int ticks = 0;
    snooze_recorder::onCall = [&](bigtime_t) {
        if (++ticks == 3)
            running_ = false;
    };
    MakeFunction().Draw(320, 240);
    ASSERT_EQ(snooze_recorder::calls.size(), 3u);
    for (bigtime_t pause : snooze_recorder::calls) {
        EXPECT_GT(pause, 0);
        EXPECT_LE(pause, 20000);
    }
    EXPECT_EQ(samples_.size(), 4u) << "only the first ring was drawn";

    // A pause of 0 ms stays a single call, and a slow but sane speed too.
    record_.drawing_speed = 0;
    snooze_recorder::Reset();
    running_ = true;
    samples_.clear();
    MakeFunction().Draw(640, 480);
    ASSERT_FALSE(snooze_recorder::calls.empty());
    for (bigtime_t pause : snooze_recorder::calls)
        EXPECT_EQ(pause, 20000);
}

TEST_F(RendererTest, StopsAtTheStartOfARing)
{
    // Already stopped: nothing at all.
    running_ = false;
    MakeFunction().Draw(320, 240);
    EXPECT_EQ(WrittenBytes(), 0);
    EXPECT_TRUE(snooze_recorder::calls.empty());

    // Stopped during the pause after the third ring: rings 0, 1 and 2 are complete.
    running_ = true;
    snooze_recorder::onCall = [&](bigtime_t) {
        if (snooze_recorder::calls.size() == 3)
            running_ = false;
    };
    MakeFunction().Draw(320, 240);
    EXPECT_EQ(samples_.size(), 4u + 12u + 20u);
    EXPECT_EQ(WrittenBytes(), 36);
    EXPECT_EQ(snooze_recorder::calls.size(), 3u);
}

TEST_F(RendererTest, QuantisesTheSumIntoThePaletteHalf)
{
    struct Case {
        double sum;
        int index;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 0, 0 },
        { 0.5, 32 },
        { -0.5, 96 },
        { 1.0, 64 },
        { -1.0, 64 },
        { 2.0, 0 },
        { -0.01, 127 },
        { -1.0 / 128, 0 },
        { 1.0 / 128, 1 },
        { 127.0 / 64, 127 },
        { 1e6 + 3.0 / 64, 4 }, // 64000003 held as a float is 64000004
        { 33554431.0, 0 }, // floors to 2^31 - 64, which float rounds up to 2^31: out of range
        { -33554431.0, 0 }, // rounds to -2^31 itself, whose low seven bits are 0
        { 1e30, 0 },
        { -1e30, 0 },
        { inf, 0 },
        { -inf, 0 },
        { nan, 0 },
    };
    for (int offset : { 0, 128 }) {
        for (const Case& c : cases) {
            Function function(&running_, Bits(), kWidth, kHeight, offset);
            // Split the sum over two fields: the fields' values add up in double.
            float first = static_cast<float>(c.sum);
            float second = static_cast<float>(c.sum - first);
            if (!std::isfinite(first))
                second = 0;
            FunctionInspector::Add(function, new RecordingField(nullptr, first));
            FunctionInspector::Add(function, new RecordingField(nullptr, second));
            function.DrawPixel(3, 2, kWidth);
            EXPECT_EQ(Bits()[2 * kWidth + 3], offset + c.index) << "sum " << c.sum;
        }
    }
    // An empty field list gives every pixel the first entry of its half.
    Function empty(&running_, Bits(), kWidth, kHeight, 128);
    empty.DrawPixel(7, 1, kWidth);
    EXPECT_EQ(Bits()[kWidth + 7], 128);
}

TEST_F(RendererTest, RowsLieAtThePictureWidthAndDrawPixelUsesTheGivenRowLength)
{
    MakeFunction(128, 1.0f / 64).Draw(320, 240);
    for (int i = 0; i < kPixels; i++)
        ASSERT_EQ(Bits()[i], 129);

    memory_.assign(kPixels + 2 * kGuard, kSentinel);
    samples_.clear();
    Function& function = MakeFunction(0, 0);
    function.DrawPixel(10.9f, 2.7f, 1000);
    EXPECT_EQ(Bits()[2 * 1000 + 10], 0);
    EXPECT_EQ(WrittenBytes(), 1);
    ASSERT_EQ(samples_.size(), 1u);
    EXPECT_EQ(samples_[0].x, 10.9f);
    EXPECT_EQ(samples_[0].y, 2.7f);
}

// A field that says which transform's output it was given.
class EchoField : public PostCalc {
public:
    explicit EchoField(std::vector<RecordingField::Sample>* samples)
        : samples_(samples)
    {
    }
    float Calculate(float x, float y) override
    {
        samples_->push_back({ x, y });
        return 0;
    }

private:
    std::vector<RecordingField::Sample>* samples_;
};

class ShiftTransform : public PreCalc {
public:
    ShiftTransform(float dx, std::vector<RecordingField::Sample>* inputs)
        : dx_(dx)
        , inputs_(inputs)
    {
    }
    void Calculate(float x, float y, float* outX, float* outY) override
    {
        inputs_->push_back({ x, y });
        *outX = x + dx_;
        *outY = y;
    }

private:
    float dx_;
    std::vector<RecordingField::Sample>* inputs_;
};

// Each transform maps the sample point itself and overwrites both outputs, so only the last
// one's image reaches the fields, and no transform before it is evaluated at all.
TEST_F(RendererTest, OnlyTheLastTransformIsEvaluatedOnTheSamplePoint)
{
    std::vector<RecordingField::Sample> firstInputs;
    std::vector<RecordingField::Sample> lastInputs;
    std::vector<RecordingField::Sample> fieldPoints;
    Function function(&running_, Bits(), kWidth, kHeight, 0);
    FunctionInspector::Add(function, new ShiftTransform(100, &firstInputs));
    FunctionInspector::Add(function, new ShiftTransform(1, &lastInputs));
    FunctionInspector::Add(function, new EchoField(&fieldPoints));
    function.DrawPixel(5, 6, kWidth);
    EXPECT_TRUE(firstInputs.empty());
    ASSERT_EQ(lastInputs.size(), 1u);
    EXPECT_EQ(lastInputs[0].x, 5) << "the last transform gets the sample point";
    ASSERT_EQ(fieldPoints.size(), 1u);
    EXPECT_EQ(fieldPoints[0].x, 6);
    EXPECT_EQ(fieldPoints[0].y, 6);

    function.Draw(320, 240);
    EXPECT_TRUE(firstInputs.empty());
    EXPECT_EQ(lastInputs.size(), 1u + kPixels);
}

// A transform whose outX follows x alone and outY y alone: it mirrors the point.
class AxisMirror : public PreCalc {
public:
    explicit AxisMirror(int* calls)
        : calls_(calls)
    {
    }
    void Calculate(float x, float y, float* outX, float* outY) override
    {
        ++*calls_;
        *outX = -x;
        *outY = -y;
    }
    bool MapsAxesApart() const override { return true; }

private:
    int* calls_;
};

// A field whose parts are the point's coordinates themselves; it records the pairs it joins.
class AxisPartsRecorder : public AxisPartsPostCalc {
public:
    explicit AxisPartsRecorder(std::vector<RecordingField::Sample>* joined)
        : joined_(joined)
    {
    }
    void PartsOfX(const float* x, int count, double* parts) override
    {
        partsOfX += count;
        for (int i = 0; i < count; i++)
            parts[i] = x[i];
    }
    void PartsOfY(const float* y, int count, double* parts) override
    {
        partsOfY += count;
        for (int i = 0; i < count; i++)
            parts[i] = y[i];
    }
    void JoinParts(const double* partX, const double* partY, int count, float* values) override
    {
        for (int i = 0; i < count; i++) {
            joined_->push_back({ static_cast<float>(partX[i]), static_cast<float>(partY[i]) });
            values[i] = 0;
        }
    }

    int partsOfX = 0;
    int partsOfY = 0;

private:
    std::vector<RecordingField::Sample>* joined_;
};

// Where the working points follow the columns and rows, the transform and the parts of a
// field that joins axis parts are worked out once per column and row, and every pixel still
// gets the working point and the parts of its own column and row.
TEST_F(RendererTest, ColumnAndRowWorkIsDoneOncePerColumnAndRow)
{
    int calls = 0;
    std::vector<RecordingField::Sample> joined;
    Function& function = MakeFunction();
    FunctionInspector::Add(function, new AxisMirror(&calls));
    AxisPartsRecorder* axisField = new AxisPartsRecorder(&joined);
    FunctionInspector::Add(function, axisField);
    function.Draw(321.37f, 200.81f);
    EXPECT_LE(calls, kWidth + 1);
    EXPECT_LE(axisField->partsOfX, kWidth + 1);
    EXPECT_LE(axisField->partsOfY, kHeight + 1);

    ASSERT_EQ(samples_.size(), static_cast<size_t>(kPixels));
    // Ring 0 is (321, 199), (321, 200), (320, 200), (320, 199), sampled at the centre's
    // fractions; the fields see their mirror images.
    const std::pair<int, int> ring0[] = { { 321, 199 }, { 321, 200 }, { 320, 200 }, { 320, 199 } };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(samples_[i].x, -static_cast<float>(321.37f + (ring0[i].first - 321.0)));
        EXPECT_EQ(samples_[i].y, -static_cast<float>(200.81f + (ring0[i].second - 200.0)));
    }
    ASSERT_EQ(joined.size(), samples_.size());
    for (size_t i = 0; i < joined.size(); i++) {
        ASSERT_EQ(joined[i].x, samples_[i].x) << "pixel " << i;
        ASSERT_EQ(joined[i].y, samples_[i].y) << "pixel " << i;
    }
}

} // namespace
