// Checks every value field and transform, bit for bit, against reference results that
// reference/make_reference_values.py works out on its own from the formulas (double steps,
// rounded to float where the formula rounds). A mismatch in the last bit means an expression
// was regrouped, a rounding step was added or dropped, or a float slipped into a double step.
// Each point is also evaluated in a whole batch of copies, in both forms of the batch loops:
// every lane of their vector steps must give the same bits as the single point.

#include "Functions.h"
#include "WideLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace {

struct ReferenceCase {
    const char* className;
    int argCount;
    float args[7];
    float x;
    float y;
    uint32_t expected[2];  // a field's one result, or a transform's outX and outY
};

const ReferenceCase kReferenceCases[] = {
#include "reference/ReferenceValues.inc"
};

// Builds the class a row names from its constructor arguments; exactly one of the two
// makers is set.
struct Maker {
    const char* className;
    int argCount;
    PostCalc* (*makeField)(const float* a);
    PreCalc* (*makeTransform)(const float* a);
};

const Maker kMakers[] = {
    {"SpiralLin", 5,
        [](const float* a) -> PostCalc* { return new SpiralLin(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"SpiralLin2", 6,
        [](const float* a) -> PostCalc* {
            return new SpiralLin2(a[0], a[1], a[2], a[3], a[4], a[5]);
        },
        nullptr},
    {"SpiralCos", 5,
        [](const float* a) -> PostCalc* { return new SpiralCos(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"SpiralCos2", 6,
        [](const float* a) -> PostCalc* {
            return new SpiralCos2(a[0], a[1], a[2], a[3], a[4], a[5]);
        },
        nullptr},
    {"Snail", 5,
        [](const float* a) -> PostCalc* { return new Snail(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"WheelLin", 3,
        [](const float* a) -> PostCalc* { return new WheelLin(a[0], a[1], a[2]); }, nullptr},
    {"WheelCos", 3,
        [](const float* a) -> PostCalc* { return new WheelCos(a[0], a[1], a[2]); }, nullptr},
    {"CircleLin", 5,
        [](const float* a) -> PostCalc* { return new CircleLin(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"CircleCos", 5,
        [](const float* a) -> PostCalc* { return new CircleCos(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"Hole", 6,
        [](const float* a) -> PostCalc* {
            return new Hole(a[0], a[1], a[2], a[3], a[4], a[5]);
        },
        nullptr},
    {"Waves", 6,
        [](const float* a) -> PostCalc* {
            return new Waves(a[0], a[1], a[2], a[3], a[4], a[5]);
        },
        nullptr},
    {"Field", 7,
        [](const float* a) -> PostCalc* {
            return new Field(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        },
        nullptr},
    {"Grid", 5,
        [](const float* a) -> PostCalc* { return new Grid(a[0], a[1], a[2], a[3], a[4]); },
        nullptr},
    {"Twist", 4, nullptr,
        [](const float* a) -> PreCalc* { return new Twist(a[0], a[1], a[2], a[3]); }},
    {"Lens1", 6, nullptr,
        [](const float* a) -> PreCalc* {
            return new Lens1(a[0], a[1], a[2], a[3], a[4], a[5]);
        }},
    {"Func1", 2, nullptr, [](const float* a) -> PreCalc* { return new Func1(a[0], a[1]); }},
};

const Maker* FindMaker(const char* className)
{
    for (const Maker& maker : kMakers) {
        if (std::strcmp(maker.className, className) == 0)
            return &maker;
    }
    return nullptr;
}

float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// A float with enough digits to tell neighbours apart, and its bits.
std::string Show(float value)
{
    std::ostringstream out;
    out << std::setprecision(9) << value << " (0x" << std::hex << std::setw(8)
        << std::setfill('0') << std::bit_cast<uint32_t>(value) << ")";
    return out.str();
}

// Names the case in failure messages: "SpiralLin(640, 480, 320, 240, 8) at (320, 240)".
void PrintTo(const ReferenceCase& c, std::ostream* out)
{
    *out << c.className << "(" << std::setprecision(9);
    for (int i = 0; i < c.argCount && i < 7; ++i)
        *out << (i > 0 ? ", " : "") << c.args[i];
    *out << ") at (" << c.x << ", " << c.y << ")";
}

}  // namespace

class ReferenceValuesTest : public testing::TestWithParam<ReferenceCase> {
protected:
    void TearDown() override { pattern_loops::AllowWideLoops(true); }
};

// How many lanes of a batch of copies of the point differ from the expected bits, in each
// form of the batch loops. A batch one short of full also runs the loops' scalar tails.
template<typename Evaluate>
void ExpectEveryLane(const char* what, const uint32_t* expected, int outputs, Evaluate evaluate)
{
    for (bool wide : { false, true }) {
        pattern_loops::AllowWideLoops(wide);
        for (int count : { kCalculateBatchSize, kCalculateBatchSize - 1 }) {
            float out[2][kCalculateBatchSize];
            evaluate(count, out[0], out[1]);
            int wrong = 0;
            for (int o = 0; o < outputs; o++) {
                for (int i = 0; i < count; i++)
                    wrong += std::bit_cast<uint32_t>(out[o][i]) != expected[o];
            }
            EXPECT_EQ(wrong, 0) << what << ", " << count << " copies in the "
                                << (pattern_loops::WideLoopsInUse() ? "AVX2" : "baseline")
                                << " loops";
        }
    }
}

TEST_P(ReferenceValuesTest, MatchesReferenceBits)
{
    const ReferenceCase& c = GetParam();
    const Maker* maker = FindMaker(c.className);
    ASSERT_NE(maker, nullptr) << "unknown class " << c.className;
    ASSERT_EQ(maker->argCount, c.argCount) << testing::PrintToString(c);

    if (maker->makeField) {
        std::unique_ptr<PostCalc> field(maker->makeField(c.args));
        const float actual = field->Calculate(c.x, c.y);
        EXPECT_EQ(std::bit_cast<uint32_t>(actual), c.expected[0])
            << testing::PrintToString(c) << "\n  expected " << Show(FromBits(c.expected[0]))
            << "\n  actual   " << Show(actual);
        ExpectEveryLane(testing::PrintToString(c).c_str(), c.expected, 1,
            [&](int count, float* values, float*) {
                float x[kCalculateBatchSize];
                float y[kCalculateBatchSize];
                std::fill(x, x + count, c.x);
                std::fill(y, y + count, c.y);
                field->CalculateBatch(x, y, count, values);
            });
        return;
    }

    std::unique_ptr<PreCalc> transform(maker->makeTransform(c.args));
    float outX = std::numeric_limits<float>::quiet_NaN();
    float outY = std::numeric_limits<float>::quiet_NaN();
    transform->Calculate(c.x, c.y, &outX, &outY);
    EXPECT_TRUE(std::bit_cast<uint32_t>(outX) == c.expected[0]
        && std::bit_cast<uint32_t>(outY) == c.expected[1])
        << testing::PrintToString(c) << "\n  expected (" << Show(FromBits(c.expected[0]))
        << ", " << Show(FromBits(c.expected[1])) << ")\n  actual   (" << Show(outX) << ", "
        << Show(outY) << ")";
    ExpectEveryLane(testing::PrintToString(c).c_str(), c.expected, 2,
        [&](int count, float* outX, float* outY) {
            float x[kCalculateBatchSize];
            float y[kCalculateBatchSize];
            std::fill(x, x + count, c.x);
            std::fill(y, y + count, c.y);
            transform->CalculateBatch(x, y, count, outX, outY);
        });
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ReferenceValuesTest, testing::ValuesIn(kReferenceCases),
    [](const testing::TestParamInfo<ReferenceCase>& info) {
        return std::string(info.param.className) + "_" + std::to_string(info.index);
    });
