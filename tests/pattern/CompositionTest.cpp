// The random composition: which objects Init makes from a scripted sequence of draws, in
// which order it draws, and what it stores.

#include "FunctionInspector.h"
#include "ScriptedRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <typeinfo>
#include <vector>

namespace {

// The tests replace the random source with a script of chosen draws, let Init build a composition
// from it, and then compare the resulting objects bit by bit with values worked out here. Script
// and overrun count are global state, so a test sets them first, calls Compose, checks that the
// script was used up, and only then looks at the objects. A draw n serves either as a fraction u =
// n / 2^31 or, through a remainder, as a choice. For a kind, the scripts count k = n + 1: a pick
// of 0 is k = 1.
const int kHalf = 1 << 30;    // u = 0.5
const int kQuarter = 1 << 29; // u = 0.25
const int kLargest = 2147483647;

// Expected centre for draw n. The product is formed in double and rounded once to float: kHalf
// gives 319.5, while kLargest gives 638.9999997, which rounds up to 639. Regrouping the factors or
// working in float could change the last bit, and the comparisons are exact.
float CenterX(int n)
{
    return static_cast<float>(n * (1.0 / 2147483648.0) * 639);
}

float CenterY(int n)
{
    return static_cast<float>(n * (1.0 / 2147483648.0) * 479);
}

// Distance from the centre to the farthest corner of the 640 x 480 picture: on each axis the
// longer side is taken. For (319.5, 239.5) these are 320.5 and 240.5, so about 400.7; for (0, 0)
// it is 800. The sides use 640 and 480, not the 639 and 479 that scale a centre.
float Radius(float cx, float cy)
{
    double fx = std::max<double>(cx, 640.0 - cx);
    double fy = std::max<double>(cy, 480.0 - cy);
    return static_cast<float>(std::sqrt(fx * fx + fy * fy));
}

// The float members of a transform or field, in declaration order. They follow the
// object's virtual table pointer (the Itanium C++ ABI lays members out in order).
template<typename Base>
std::vector<float> Members(Base* object, size_t count)
{
    std::vector<float> members(count);
    // Copying bytes reads the members without access to their names or protection. The count must
    // not exceed the floats the object really has, or the copy runs past its end.
    std::memcpy(members.data(), reinterpret_cast<const char*>(object) + sizeof(void*),
        count * sizeof(float));
    return members;
}

// Compares floats by their bits, so there is no tolerance and 0 differs from -0. Expected values
// must therefore be computed in double and cast once, as the callers do. A failed ASSERT leaves
// only this function; the calling test goes on.
template<typename Expected, typename Base>
void ExpectObject(Base* object, std::vector<float> members)
{
    ASSERT_NE(object, nullptr);
    // The exact class is checked before any member is read, since the layout and the number of
    // floats to copy depend on it.
    ASSERT_EQ(typeid(*object), typeid(Expected)) << "got " << typeid(*object).name();
    std::vector<float> actual = Members(object, members.size());
    for (size_t i = 0; i < members.size(); i++)
        EXPECT_EQ(FloatBits(actual[i]), FloatBits(members[i]))
            << typeid(Expected).name() << " member " << i << ": " << actual[i] << " != "
            << members[i];
}

class CompositionTest : public testing::Test {
protected:
    Function& Compose()
    {
        function_.Init();
        return function_;
    }

    // Both directions matter: draws left over mean Init asked for fewer than expected, overruns
    // mean it asked for more. Either would shift each later draw onto the wrong parameter.
    void ExpectWholeScriptUsed()
    {
        EXPECT_TRUE(scripted_rand::script.empty()) << scripted_rand::script.size() << " draws left";
        EXPECT_EQ(scripted_rand::overruns, 0u);
    }

    int32 TransformCount() { return FunctionInspector::Transforms(function_).CountItems(); }
    int32 FieldCount() { return FunctionInspector::Fields(function_).CountItems(); }
    PreCalc* TransformAt(int32 i) { return FunctionInspector::TransformAt(function_, i); }
    PostCalc* FieldAt(int32 i) { return FunctionInspector::FieldAt(function_, i); }

    // running_ and bits_ stand before function_ because it receives their addresses: members are
    // built in this order and destroyed in reverse. The tests call only Init on the function, so
    // bits_ is a single byte and not a picture of 640 x 480.
    bool running_ = true;
    uint8 bits_[1];
    Function function_ { &running_, bits_, 640, 480, 0 };
};

// The second transform pick, 4, is k = 5, and 5 mod 3 = 2 names Twist again; as that is taken, the
// choice steps to Func1, which draws nothing. For the spiral, 8 is even, so the sign is -1, and 18
// gives 18 + 4 = 22 arms, stored together as -22. Hole draws its steepness before its sign: 9 mod
// 5 + 1 = 5, then 2 for -1.
TEST_F(CompositionTest, SpentTransformKindStepsToTheNext)
{
    scripted_rand::Script({
        5,                                            // two transforms
        1, kHalf, kQuarter, 0, 3, kHalf,              // k = 2: Twist, +1
        4,                                            // k = 5: Twist spent, so Func1
        0,                                            // two fields
        6, 12, 0, kLargest, 8, 18,                    // k = 7: radial; 12 mod 6 = 0: SpiralCos
        5, kHalf, kHalf, 9, 2,                        // k = 6: Hole, steepness 5, sign -1
    });
    Compose();
    ExpectWholeScriptUsed();

    ASSERT_EQ(TransformCount(), 2);
    ExpectObject<Twist>(TransformAt(0), { 319.5f, 119.75f, 1.0f, static_cast<float>(1.9 * 0.5 + 0.1) });
    ExpectObject<Func1>(TransformAt(1), { 640, 480 });

    ASSERT_EQ(FieldCount(), 2);
    // The largest draw reaches the upper end of the centre's range.
    EXPECT_EQ(CenterY(kLargest), 479.0f);
    ExpectObject<SpiralCos>(FieldAt(0), { 640, 480, 0, CenterY(kLargest), -22 });
    ExpectObject<Hole>(FieldAt(1), { 319.5f, 239.5f, Radius(319.5f, 239.5f), 5, -1 });
}

TEST_F(CompositionTest, EveryKindDrawsItsParametersInOrder)
{
    // One object of each kind that has its own draws; a draw value per parameter that shows
    // where it went.
    const int a = kHalf, b = kQuarter, c = 3 * kQuarter;
    struct Case {
        const char* name;
        // This only refers to an array, which lives as long as `cases` because each Case is
        // brace-initialised in place. A Case copied into a longer-lived container would be left
        // with a dangling list.
        std::initializer_list<int> draws; // the field's own draws, after its pick
        std::function<void(PostCalc*)> check;
    };
    // The first draw of each row picks among the six radial kinds, the next two are the centre,
    // then come sign and arms. Arms fit n mod 19 + 4: 37 gives 18 + 4 = 22, and 19 wraps to 0 + 4
    // = 4. The sign is folded into the arm count, so WheelLin with draws 0 and 3 stores -7.
    const Case cases[] = {
        { "SpiralCos2", { 1, a, b, 7, 0, c },
            [&](PostCalc* f) { ExpectObject<SpiralCos2>(f, { 640, 480, CenterX(a), CenterY(b), 4, static_cast<float>(9 * 0.75 + 1) }); } },
        { "SpiralLin", { 2, a, b, 2, 5 },
            [&](PostCalc* f) { ExpectObject<SpiralLin>(f, { 640, 480, CenterX(a), CenterY(b), -9 }); } },
        { "SpiralLin2", { 3, a, b, 1, 37, 0 },
            [&](PostCalc* f) { ExpectObject<SpiralLin2>(f, { 640, 480, CenterX(a), CenterY(b), 22, 1 }); } },
        { "WheelCos", { 4, a, b, 1, 19 },
            [&](PostCalc* f) { ExpectObject<WheelCos>(f, { CenterX(a), CenterY(b), 4 }); } },
        { "WheelLin", { 5, a, b, 0, 3 },
            [&](PostCalc* f) { ExpectObject<WheelLin>(f, { CenterX(a), CenterY(b), -7 }); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> script = { 0, 2 }; // one transform: k = 3, Func1
        script.push_back(0);                // two fields
        script.push_back(6);                // radial
        script.insert(script.end(), c.draws);
        // At least two field slots are drawn for, so the second must be spent without adding an
        // object. With this pick k would be 2^31, beyond a 32-bit int, and the slot is expected to
        // stay empty and draw nothing more.
        script.push_back(kLargest);                     // second slot skipped
        scripted_rand::script.assign(script.begin(), script.end());
        scripted_rand::overruns = 0;
        Compose();
        ExpectWholeScriptUsed();
        ASSERT_EQ(TransformCount(), 1);
        EXPECT_EQ(typeid(*TransformAt(0)), typeid(Func1));
        ASSERT_EQ(FieldCount(), 1);
        c.check(FieldAt(0));
    }
}

// a, b and c are unequal so that two swapped draws show up as a wrong member. Twist takes its
// centre as b, a for the same reason. Waves has a sign before each of its two values: 5 and c give
// 19 * 0.75 + 1 = 15.25, 2 and b give -(19 * 0.25 + 1) = -5.75.
TEST_F(CompositionTest, OtherKindsDrawTheirParametersInOrder)
{
    const int a = kHalf, b = kQuarter, c = 3 * kQuarter;
    scripted_rand::Script({
        1,                                  // two transforms
        0, a, b, c, kQuarter,               // k = 1: Lens1
        1, b, a, c, 6, a,                   // k = 2: Twist, sign -1
        3,                                  // five fields
        0, a, b, 4, c,                      // k = 1: Snail, sign -1
        1, 0, a, b, 1, c,                   // k = 2: circle; 0 mod 2 = 0: CircleCos, +1
        2, a, b, 0, c, b,                   // k = 3: Grid
        3, a, b, 5, c, 2, b,                // k = 4: Waves, +1 then -1
        6, 1, a, b, 1, 0, a,                // k = 7: radial, 1: SpiralCos2, +1, arms 4
    });
    Compose();
    ExpectWholeScriptUsed();
    ASSERT_EQ(TransformCount(), 2);
    ExpectObject<Lens1>(TransformAt(0), { CenterX(a), CenterY(b), 640, 480,
        static_cast<float>(2.7 * 0.75 + 0.3), static_cast<float>(3 * 0.25 - 1.5), Radius(CenterX(a), CenterY(b)) });
    ExpectObject<Twist>(TransformAt(1), { CenterX(b), CenterY(a), static_cast<float>(9 * 0.75 + 1),
        static_cast<float>((1.9 * 0.5 + 0.1) * -1) });

    ASSERT_EQ(FieldCount(), 5);
    ExpectObject<Snail>(FieldAt(0), { 640, 480, CenterX(a), CenterY(b), static_cast<float>((1.9 * 0.75 + 0.1) * -1) });
    ExpectObject<CircleCos>(FieldAt(1), { CenterX(a), CenterY(b), Radius(CenterX(a), CenterY(b)), static_cast<float>(14.5 * 0.75 + 0.5) });
    ExpectObject<Grid>(FieldAt(2), { CenterX(a), CenterY(b), 15, static_cast<float>(385 * 0.75 + 15), static_cast<float>(0.5 * 0.25 + 0.05) });
    ExpectObject<Waves>(FieldAt(3), { CenterX(a), CenterY(b), 640, 480, static_cast<float>(19 * 0.75 + 1), static_cast<float>(-(19 * 0.25 + 1)) });
    ExpectObject<SpiralCos2>(FieldAt(4), { 640, 480, CenterX(a), CenterY(b), 4, static_cast<float>(9 * 0.5 + 1) });
}

TEST_F(CompositionTest, SharedAndSpentQuotasMoveTheKindOn)
{
    struct Case {
        const char* what;
        std::vector<int> script;
        std::vector<const std::type_info*> fields;
    };
    // Each piece holds the draws that follow a kind's pick, not the pick itself, so the same piece
    // fits whether the kind was picked directly or reached by stepping on. Its length must match
    // what the kind draws, or the following picks are misread.
    const std::vector<int> oneFunc1 = { 0, 2 };
    const std::vector<int> hole = { 0, 0, 9, 2 };
    const std::vector<int> field = { 0, 0, 0, 0, 0 };
    const std::vector<int> waves = { 0, 0, 1, 0, 1, 0 };
    const std::vector<int> spiral = { 0, 0, 0, 1, 0 };
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Picks count from 0 while k counts from 1, so { 5 } is k = 6, Hole. Grid and Field share one
    // quota: in the third case, 2 is Grid, blocked by the Field already there, then Waves and
    // Field are spent and Hole is reached. Picks 6, 13 and 20 are k = 7, 14 and 21, all multiples
    // of 7 and so radial; the third exceeds the quota of two and wraps round to Snail.
    const Case cases[] = {
        { "a spent Hole moves on to the radial kind",
            join({ oneFunc1, { 0 }, { 5 }, hole, { 5 }, spiral }),
            { &typeid(Hole), &typeid(SpiralCos) } },
        { "Grid after Field moves on to Waves",
            join({ oneFunc1, { 0 }, { 4 }, field, { 2 }, waves }),
            { &typeid(Field), &typeid(Waves) } },
        { "Grid after Field and Waves moves past the spent Field to Hole",
            join({ oneFunc1, { 1 }, { 3 }, waves, { 4 }, field, { 2 }, hole }),
            { &typeid(Waves), &typeid(Field), &typeid(Hole) } },
        { "Field after Grid moves on to Hole",
            join({ oneFunc1, { 0 }, { 2 }, { 0, 0, 0, 0, 0 }, { 4 }, hole }),
            { &typeid(Grid), &typeid(Hole) } },
        { "a third radial pick moves on to Snail",
            join({ oneFunc1, { 1 }, { 6 }, spiral, { 13 }, spiral, { 20 }, { 0, 0, 1, 0 } }),
            { &typeid(SpiralCos), &typeid(SpiralCos), &typeid(Snail) } },
        { "a pick of k = 2^31 - 1 whose kind is spent skips the slot",
            // 2147483647 mod 7 = 1: Snail, taken by the first slot.
            join({ oneFunc1, { 1 }, { 0 }, { 0, 0, 1, 0 }, { 2147483646 }, { 5 }, hole }),
            { &typeid(Snail), &typeid(Hole) } },
        { "a pick of k = 2^31 - 1 whose kind is free is taken",
            join({ oneFunc1, { 0 }, { 2147483646 }, { 0, 0, 1, 0 }, { 5 }, hole }),
            { &typeid(Snail), &typeid(Hole) } },
        { "a field pick of 2^31 - 1 skips the slot without further draws",
            join({ oneFunc1, { 0 }, { kLargest }, { 5 }, hole }),
            { &typeid(Hole) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_rand::script.assign(c.script.begin(), c.script.end());
        scripted_rand::overruns = 0;
        Compose();
        ExpectWholeScriptUsed();
        ASSERT_EQ(FieldCount(), static_cast<int32>(c.fields.size()));
        for (size_t i = 0; i < c.fields.size(); i++)
            EXPECT_EQ(typeid(*FieldAt(i)), *c.fields[i]) << "field " << i;
    }
}

TEST_F(CompositionTest, TransformPickOfTheLargestDrawLeavesTheSlotEmpty)
{
    // The 0 after the empty transform slot is already the field count, which shows that the slot
    // drew no parameters. The second 5 names Hole again and falls to the radial kind, here a
    // SpiralCos.
    scripted_rand::Script({ 0, kLargest, 0, 5, 0, 0, 9, 2, 5, 0, 0, 0, 1, 0 });
    Compose();
    ExpectWholeScriptUsed();
    EXPECT_EQ(TransformCount(), 0);
    // Count draw 0 means two fields: Hole, then Hole spent so the radial kind.
    ASSERT_EQ(FieldCount(), 2);
    EXPECT_EQ(typeid(*FieldAt(0)), typeid(Hole));
}

// Over many compositions from a fixed pseudo-random sequence: the quotas hold, the counts and
// every parameter stay in their ranges, Init replaces the whole composition, and the same
// draws give the same composition.
TEST_F(CompositionTest, QuotasAndRangesHoldOverManyCompositions)
{
    // The standard fixes this generator's output for a given seed, so a failure repeats
    // everywhere. The shift by one turns 32 random bits into 0 to 2^31 - 1, the range of the
    // scripted draws.
    std::mt19937 generator(12345);
    std::vector<int> draws;
    for (int i = 0; i < 200000; i++)
        draws.push_back(static_cast<int>(generator() >> 1));
    // Sprinkle in the extremes.
    for (size_t i = 0; i < draws.size(); i += 97)
        draws[i] = (i / 97) % 2 ? kLargest : 0;
    scripted_rand::script.assign(draws.begin(), draws.end());
    scripted_rand::overruns = 0;

    // The script is not refilled between pictures, so each composition starts where the last one
    // stopped. 200000 draws allow about 66 per picture; the overrun check after the loop confirms
    // that they sufficed.
    for (int picture = 0; picture < 3000; picture++) {
        Compose();
        ASSERT_LE(TransformCount(), 2);
        // An empty slot can leave fewer than two transforms, and typeid of a dereferenced null
        // pointer throws, so the kinds are compared only when both exist.
        if (TransformCount() == 2) {
            ASSERT_NE(typeid(*TransformAt(0)), typeid(*TransformAt(1)));
        }
        ASSERT_LE(FieldCount(), 5);
        // gridOrField takes whatever the other branches do not name, so a new field class would be
        // counted there until it gets a branch. The loop relies on FieldAt returning null past the
        // last field.
        int radial = 0, circle = 0, snail = 0, waves = 0, hole = 0, gridOrField = 0;
        for (int32 i = 0; PostCalc* f = FieldAt(i); i++) {
            const std::type_info& t = typeid(*f);
            if (t == typeid(SpiralCos) || t == typeid(SpiralCos2) || t == typeid(SpiralLin)
                || t == typeid(SpiralLin2) || t == typeid(WheelCos) || t == typeid(WheelLin))
                radial++;
            else if (t == typeid(CircleCos) || t == typeid(CircleLin))
                circle++;
            else if (t == typeid(Snail))
                snail++;
            else if (t == typeid(Waves))
                waves++;
            else if (t == typeid(Hole))
                hole++;
            else
                gridOrField++;
            // Every centre lies in [0, W - 1] x [0, H - 1] (the upper end only for the
            // largest draw, through rounding).
            size_t centreAt = (t == typeid(SpiralCos) || t == typeid(SpiralCos2)
                                  || t == typeid(SpiralLin) || t == typeid(SpiralLin2)
                                  || t == typeid(Snail))
                ? 2
                : 0;
            // The spirals and Snail store width and height first, so their centre starts at index
            // 2; the others start with it. Copying centreAt + 2 floats reads just far enough for
            // both coordinates.
            std::vector<float> m = Members(f, centreAt + 2);
            ASSERT_TRUE(m[centreAt] >= 0 && m[centreAt] <= 639) << m[centreAt];
            ASSERT_TRUE(m[centreAt + 1] >= 0 && m[centreAt + 1] <= 479) << m[centreAt + 1];
        }
        ASSERT_LE(radial, 2);
        ASSERT_LE(circle, 2);
        ASSERT_LE(snail, 1);
        ASSERT_LE(waves, 1);
        ASSERT_LE(hole, 1);
        ASSERT_LE(gridOrField, 1);
    }
    EXPECT_EQ(scripted_rand::overruns, 0u);

    // Replaying the same draws gives the same composition, member for member.
    scripted_rand::script.assign(draws.begin(), draws.begin() + 200);
    Compose();
    std::vector<std::vector<float>> first;
    for (int32 i = 0; PostCalc* f = FieldAt(i); i++)
        first.push_back(Members(f, 3)); // every class has at least three members
    // Assigning again discards what the first run left over and rewinds to the same first draw.
    scripted_rand::script.assign(draws.begin(), draws.begin() + 200);
    Compose();
    for (int32 i = 0; PostCalc* f = FieldAt(i); i++) {
        EXPECT_EQ(Members(f, 3), first[i]);
    }
}

TEST_F(CompositionTest, RangesOfTheDrawnParameters)
{
    // The smallest and the largest draw for every parameter: the ends of each range.
    for (int n : { 0, kLargest }) {
        const double u = n * (1.0 / 2147483648.0);
        SCOPED_TRACE(n);
        // The fixed numbers choose counts and kinds, and each n feeds a parameter. The field count
        // 1 means three slots: 2 is Grid, 4 is Field, which Grid's quota turns into Hole, and
        // kLargest leaves the third slot empty, hence two fields below.
        scripted_rand::Script({ 1, 0, n, n, n, n, 1, n, n, n, n, n, 1, 2, n, n, n, n, n, 4, n,
            n, n, n, kLargest });
        Compose();
        ExpectWholeScriptUsed();
        ASSERT_EQ(TransformCount(), 2);
        ExpectObject<Lens1>(TransformAt(0), { CenterX(n), CenterY(n), 640, 480,
            static_cast<float>(2.7 * u + 0.3), static_cast<float>(3 * u - 1.5),
            Radius(CenterX(n), CenterY(n)) });
        // An odd draw means +1 and an even one -1, so 0 tests the negative sign and kLargest the
        // positive one.
        double sign = n % 2 ? 1 : -1;
        ExpectObject<Twist>(TransformAt(1), { CenterX(n), CenterY(n),
            static_cast<float>(9 * u + 1), static_cast<float>((1.9 * u + 0.1) * sign) });
        ASSERT_EQ(FieldCount(), 2);
        ExpectObject<Grid>(FieldAt(0), { CenterX(n), CenterY(n), static_cast<float>(385 * u + 15),
            static_cast<float>(385 * u + 15), static_cast<float>(0.5 * u + 0.05) });
        // The steepness n mod 5 + 1 does not grow with n: kLargest mod 5 is 2, so this gives 3,
        // and 0 gives 1.
        ExpectObject<Hole>(FieldAt(1), { CenterX(n), CenterY(n), Radius(CenterX(n), CenterY(n)),
            static_cast<float>(n % 5 + 1), static_cast<float>(sign) });
    }
}

TEST_F(CompositionTest, InitOnAnEmptyFunctionFillsAndInitAgainReplaces)
{
    EXPECT_EQ(TransformCount(), 0);
    EXPECT_EQ(FieldCount(), 0);
    scripted_rand::Script({ 0, 2, 0, 5, 0, 0, 9, 2, 6, 0, 0, 0, 1, 0 });
    Compose();
    ExpectWholeScriptUsed();
    EXPECT_EQ(TransformCount(), 1);
    EXPECT_EQ(FieldCount(), 2);

    // If Init added to the old composition, there would be three transforms and four fields. The
    // first field pick is Hole again although the previous composition had one, so the quotas must
    // start afresh with each Init.
    scripted_rand::Script({ 1, 1, 0, 0, 0, 1, 0, 4, 0, 5, 0, 0, 9, 2, 5, 0, 0, 0, 1, 0 });
    Compose();
    ExpectWholeScriptUsed();
    EXPECT_EQ(TransformCount(), 2);
    ASSERT_EQ(FieldCount(), 2);
    EXPECT_EQ(typeid(*TransformAt(0)), typeid(Twist));
    EXPECT_EQ(typeid(*TransformAt(1)), typeid(Func1));
    EXPECT_EQ(typeid(*FieldAt(0)), typeid(Hole));
}

} // namespace
