/*
 * Builds the benchmark's pictures by name, so that two programs holding different builds of the
 * engine can set up the same drawing. A table of hand-built compositions and a list of seeds are
 * merged into one list; callers look an entry up there and pass it to Compose with a Function.
 * Compose either runs the table's builder or seeds the C generator and lets Init choose, then
 * returns the centre for drawing. The hash lets the two programs compare their finished pictures.
 */
#include "Compositions.h"

#include "FunctionInspector.h"
#include "Settings.h"

#include <cstdlib>

namespace pattern_bench {

namespace {

// Field and transform centres off the picture's middle, so that no axis of symmetry lines
// up with the rings; the fixed pictures are drawn around a centre of their own.
const float kCx = 287.37f;
const float kCy = 211.81f;
const float kW = kWidth;
const float kH = kHeight;
const Centre kFixedCentre = { 331.62f, 247.18f };

// The builder is a plain function pointer, so a lambda in the table converts to it only if it
// captures nothing.
struct FixedBuilder {
    const char* name;
    void (*build)(Function& function);
    bool noLibraryCalls;
};

void Add(Function& function, PreCalc* transform) { FunctionInspector::Add(function, transform); }
void Add(Function& function, PostCalc* field) { FunctionInspector::Add(function, field); }

PostCalc* PlainWaves() { return new Waves(kCx, kCy, kW, kH, 7.5f, -4.25f); }

// Names are lookup keys and must differ: a search stops at the first match, so a second entry of
// the same name would never be built.
const FixedBuilder kFixed[] = {
    { "SpiralLin", [](Function& f) { Add(f, new SpiralLin(kW, kH, kCx, kCy, 7)); }, false },
    { "SpiralCos", [](Function& f) { Add(f, new SpiralCos(kW, kH, kCx, kCy, -9)); }, false },
    { "SpiralLin2", [](Function& f) { Add(f, new SpiralLin2(kW, kH, kCx, kCy, 4.5f, 6)); }, false },
    { "SpiralCos2", [](Function& f) { Add(f, new SpiralCos2(kW, kH, kCx, kCy, 2.5f, -11)); },
        false },
    { "Snail", [](Function& f) { Add(f, new Snail(kW, kH, kCx, kCy, 1.3f)); }, false },
    { "WheelLin", [](Function& f) { Add(f, new WheelLin(kCx, kCy, 8)); }, false },
    { "WheelCos", [](Function& f) { Add(f, new WheelCos(kCx, kCy, -5)); }, false },
    { "CircleLin", [](Function& f) { Add(f, new CircleLin(kCx, kCy, kW, kH, 6.5f)); }, false },
    { "CircleCos", [](Function& f) { Add(f, new CircleCos(kCx, kCy, kW, kH, -3.25f)); }, false },
    { "Hole", [](Function& f) { Add(f, new Hole(kCx, kCy, kW, kH, 3, -1)); }, false },
    { "Waves", [](Function& f) { Add(f, PlainWaves()); }, true },
    { "Field", [](Function& f) { Add(f, new Field(kCx, kCy, kW, kH, 12.5f, 8.75f, 0.3f)); },
        false },
    { "Grid", [](Function& f) { Add(f, new Grid(kCx, kCy, 120.5f, 87.25f, 0.3f)); }, false },
    { "Twist+Waves",
        [](Function& f) {
            Add(f, new Twist(kCx, kCy, 4.5f, 1.2f));
            Add(f, PlainWaves());
        },
        false },
    { "Lens1+Waves",
        [](Function& f) {
            Add(f, new Lens1(kCx, kCy, kW, kH, 1.7f, 0.8f));
            Add(f, PlainWaves());
        },
        false },
    { "Func1+Waves",
        [](Function& f) {
            Add(f, new Func1(kW, kH));
            Add(f, PlainWaves());
        },
        false },
};

const unsigned kRandomSeeds[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24 };

const FixedBuilder* FindFixed(const std::string& name)
{
    for (const FixedBuilder& fixed : kFixed) {
        if (name == fixed.name)
            return &fixed;
    }
    return nullptr;
}

} // namespace

const std::vector<Composition>& Compositions()
{
    // Built on the first call and unchanged afterwards, so pointers to its elements stay good for
    // the rest of the process.
    static const std::vector<Composition> all = [] {
        std::vector<Composition> list;
        for (const FixedBuilder& fixed : kFixed)
            list.push_back({ fixed.name, false, 0, fixed.noLibraryCalls });
        for (unsigned seed : kRandomSeeds)
            list.push_back({ "random-" + std::to_string(seed), true, seed, false });
        return list;
    }();
    return all;
}

const Composition* FindComposition(const std::string& name)
{
    for (const Composition& composition : Compositions()) {
        if (composition.name == name)
            return &composition;
    }
    return nullptr;
}

Centre Compose(const Composition& composition, Function& function)
{
    if (!composition.random) {
        // No null check is needed for entries of Compositions(), since each non-random one takes
        // its name from kFixed.
        FindFixed(composition.name)->build(function);
        return kFixedCentre;
    }
    // As the drawing thread does it: the centre's two draws, then the composition's.
    std::srand(composition.seed);
    // Separate statements fix the order of the draws, x before y. With glibc's 31-bit rand(), x
    // lies from 160 to just under 479 and y from 120 to just under 359; a draw of 1073741824
    // scales to 0.5 and gives x = 319.5.
    double x = std::rand() * (1.0 / 2147483648.0) * 319 + 160;
    double y = std::rand() * (1.0 / 2147483648.0) * 239 + 120;
    function.Init();
    return { static_cast<float>(x), static_cast<float>(y) };
}

void DrawWithoutPauses()
{
    // Static because its address is handed over below and must outlive this call; being a copy, it
    // leaves defaults untouched.
    static Settings noPauses = [] {
        Settings record = defaults;
        record.drawing_speed = 11;
        return record;
    }();
    put_settings_in_force(&noPauses);
}

uint64 PictureHash(const uint8* bits)
{
    // Reads exactly kPixels bytes, in order. The product wraps modulo 2^64, which the hash relies
    // on.
    uint64 hash = 14695981039346656037ull;
    for (int i = 0; i < kPixels; i++) {
        hash ^= bits[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace pattern_bench
