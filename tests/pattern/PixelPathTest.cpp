// Draw against the pixel evaluation written out point by point: for every field and
// transform class, alone and composed with zero, one and two transforms, the picture that
// Draw leaves (and that DrawPixel leaves pixel by pixel) holds exactly the bytes that each
// sample point gives when every transform maps the sample point itself, the last one's image
// is summed over the fields, and the sum is quantised into the palette half. Both forms of
// the batch loops (baseline and AVX2, where the processor has it) give those bytes: Draw's
// full batches run the loops' vector steps, a single point their scalar ones.

#include "FunctionInspector.h"
#include "WideLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small picture keeps the test fast; its rings still grow past one batch, and the
// fractional centre off the middle clips the four sides at different rings.
const int kWidth = 97;
const int kHeight = 61;
const float kW = kWidth;
const float kH = kHeight;
const float kCentreX = 38.37f;
const float kCentreY = 24.81f;

struct NamedTransform {
    const char* name;
    std::function<PreCalc*()> make;
};

struct NamedField {
    const char* name;
    std::function<PostCalc*()> make;
};

// Centres of their own for each item, so that no two line up with each other or the rings.
const NamedTransform kTransforms[] = {
    { "Twist", [] { return new Twist(51.3f, 29.7f, 4.5f, -1.2f); } },
    { "Lens1", [] { return new Lens1(33.6f, 40.2f, kW, kH, 1.7f, 1.3f); } },
    { "Func1", [] { return new Func1(kW, kH); } },
};

const NamedField kFields[] = {
    { "SpiralLin", [] { return new SpiralLin(kW, kH, 47.2f, 20.6f, 7); } },
    { "SpiralCos", [] { return new SpiralCos(kW, kH, 47.2f, 20.6f, 7); } },
    { "SpiralLin2", [] { return new SpiralLin2(kW, kH, 30.8f, 35.1f, 4.5f, -6); } },
    { "SpiralCos2", [] { return new SpiralCos2(kW, kH, 30.8f, 35.1f, 4.5f, -6); } },
    { "Snail", [] { return new Snail(kW, kH, 60.4f, 18.3f, 1.3f); } },
    { "WheelLin", [] { return new WheelLin(22.9f, 44.4f, 9); } },
    { "WheelCos", [] { return new WheelCos(22.9f, 44.4f, -5); } },
    { "CircleLin", [] { return new CircleLin(70.1f, 12.2f, kW, kH, 6.5f); } },
    { "CircleCos", [] { return new CircleCos(70.1f, 12.2f, kW, kH, -3.25f); } },
    { "Hole", [] { return new Hole(41.5f, 31.9f, kW, kH, 3, -1); } },
    { "Waves", [] { return new Waves(36.6f, 27.4f, kW, kH, 7.5f, -4.25f); } },
    { "Field", [] { return new Field(36.6f, 27.4f, kW, kH, 12.5f, 8.75f, 0.3f); } },
    { "Grid", [] { return new Grid(36.6f, 27.4f, 20.5f, 13.25f, 0.3f); } },
};

const int kTransformCount = sizeof kTransforms / sizeof kTransforms[0];
const int kFieldCount = sizeof kFields / sizeof kFields[0];

struct Composition {
    std::vector<int> transforms;
    std::vector<int> fields;
    int colorOffset;
};

std::string Describe(const Composition& composition)
{
    std::string text;
    for (int t : composition.transforms)
        text += std::string(kTransforms[t].name) + " ";
    for (int f : composition.fields)
        text += std::string(kFields[f].name) + " ";
    return text + "offset " + std::to_string(composition.colorOffset);
}

int FieldIndex(const std::string& name)
{
    for (int f = 0; f < kFieldCount; f++) {
        if (name == kFields[f].name)
            return f;
    }
    return -1;
}

// Each field alone; with one transform and a second field; and first among two fields under
// two transforms. Every transform serves alone, and every ordered pair of two different
// transforms occurs, so a chain of transforms shows whichever comes first. Then the two
// fields whose value joins an x part and a y part, together, with no transform and under
// Func1 alone or last.
std::vector<Composition> AllCompositions()
{
    const int kPairs[6][2] = { { 0, 1 }, { 1, 0 }, { 0, 2 }, { 2, 0 }, { 1, 2 }, { 2, 1 } };
    std::vector<Composition> compositions;
    for (int f = 0; f < kFieldCount; f++) {
        int other = (f + 5) % kFieldCount;
        const int* pair = kPairs[f % 6];
        compositions.push_back({ {}, { f }, 0 });
        compositions.push_back({ { f % kTransformCount }, { f, other }, 128 });
        compositions.push_back({ { pair[0], pair[1] }, { f, other }, f % 2 == 0 ? 0 : 128 });
    }
    const int field = FieldIndex("Field");
    const int grid = FieldIndex("Grid");
    const int spiral = FieldIndex("SpiralCos");
    compositions.push_back({ {}, { grid, spiral, field }, 0 });
    compositions.push_back({ { 2 }, { grid, field }, 128 });
    compositions.push_back({ { 1, 2 }, { spiral, field, grid }, 0 });
    return compositions;
}

Function* Build(const Composition& composition, bool* running, uint8* bits)
{
    Function* function = new Function(running, bits, kW, kH, composition.colorOffset);
    for (int t : composition.transforms)
        FunctionInspector::Add(*function, kTransforms[t].make());
    for (int f : composition.fields)
        FunctionInspector::Add(*function, kFields[f].make());
    return function;
}

// The pixel evaluation, one point at a time through Calculate.
uint8 EvaluatePoint(Function& function, int colorOffset, float sampleX, float sampleY)
{
    float px = sampleX;
    float py = sampleY;
    for (int32 i = 0; PreCalc* transform = FunctionInspector::TransformAt(function, i); i++)
        transform->Calculate(sampleX, sampleY, &px, &py);
    double sum = 0;
    for (int32 i = 0; PostCalc* field = FunctionInspector::FieldAt(function, i); i++)
        sum += field->Calculate(px, py);
    // The sums of these fields stay far inside the range of a 32-bit integer.
    int32 q = static_cast<int32>(static_cast<float>(std::floor(sum * 64 + 0.5)));
    return static_cast<uint8>(colorOffset + (q & 127));
}

// Draws the compositions around a centre, and draws them pixel by pixel, against the point
// by point bytes.
void CheckCompositions(const std::vector<Composition>& compositions, float centreX, float centreY)
{
    const double fx = centreX - std::floor(static_cast<double>(centreX));
    const double fy = centreY - std::floor(static_cast<double>(centreY));
    bool running = true;
    for (const Composition& composition : compositions) {
        SCOPED_TRACE(Describe(composition));
        std::vector<uint8> drawn(kWidth * kHeight, 255);
        std::vector<uint8> pixelByPixel(kWidth * kHeight, 255);
        std::unique_ptr<Function> function(Build(composition, &running, drawn.data()));
        function->Draw(centreX, centreY);
        std::unique_ptr<Function> single(Build(composition, &running, pixelByPixel.data()));

        int wrong = 0;
        for (int row = 0; row < kHeight; row++) {
            for (int column = 0; column < kWidth; column++) {
                // Draw samples pixel (c, r) at the float nearest to (c + fx, r + fy).
                float sampleX = static_cast<float>(column + fx);
                float sampleY = static_cast<float>(row + fy);
                uint8 expected
                    = EvaluatePoint(*function, composition.colorOffset, sampleX, sampleY);
                single->DrawPixel(sampleX, sampleY, kWidth);
                int at = row * kWidth + column;
                if (drawn[at] != expected || pixelByPixel[at] != expected) {
                    if (++wrong <= 3) {
                        ADD_FAILURE() << "pixel " << column << ", " << row << ": Draw "
                                      << int(drawn[at]) << ", DrawPixel " << int(pixelByPixel[at])
                                      << ", point by point " << int(expected);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

void CheckEveryComposition()
{
    CheckCompositions(AllCompositions(), kCentreX, kCentreY);
}

// Leaves the batch loops to the processor's choice again.
struct ProcessorsLoopsAfterwards {
    ~ProcessorsLoopsAfterwards() { pattern_loops::AllowWideLoops(true); }
};

TEST(PixelPathTest, DrawAndDrawPixelGiveThePointByPointBytes)
{
    ProcessorsLoopsAfterwards restore;
    for (bool wide : { false, true }) {
        pattern_loops::AllowWideLoops(wide);
        SCOPED_TRACE(pattern_loops::WideLoopsInUse() ? "AVX2 loops" : "baseline loops");
        CheckEveryComposition();
    }
}

// Where the working points follow the columns and rows (no transform, or Func1 last), the
// sides of the rings are drawn straight from the tables, upwards and downwards; centres on
// the picture's corners and edges start and end those sides at its borders.
TEST(PixelPathTest, SidesFromTheAxisTablesGiveThePointByPointBytesAtTheBorders)
{
    const int field = FieldIndex("Field");
    const int grid = FieldIndex("Grid");
    const int waves = FieldIndex("Waves");
    const int spiral = FieldIndex("SpiralCos");
    const std::vector<Composition> axisTables = {
        { {}, { field }, 0 },
        { {}, { grid }, 128 },
        { {}, { waves }, 0 },
        { { 2 }, { waves }, 128 },
        { { 0, 2 }, { field, spiral, grid }, 0 },
    };
    const std::pair<float, float> centres[] = {
        { 0, 0 }, { kW, kH }, { 0, kH }, { kW, 0 }, { kW - 0.5f, 0.25f }, { 0.75f, 30 },
        { 48, 30 },
    };
    ProcessorsLoopsAfterwards restore;
    for (bool wide : { false, true }) {
        pattern_loops::AllowWideLoops(wide);
        for (const auto& [x, y] : centres) {
            SCOPED_TRACE("centre " + std::to_string(x) + ", " + std::to_string(y));
            CheckCompositions(axisTables, x, y);
        }
    }
}

} // namespace
