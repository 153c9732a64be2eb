// A Function's composition: Init fills its two lists at random, and it and the destructor
// delete what they hold.

#include "Functions.h"

#include "Geometry.h"

#include <List.h>

#include <cstdlib>

using pattern_geometry::ToFloat;

namespace {

// Draws from the C library's generator, as the composition uses them.
class Draws {
public:
    Draws(float width, float height)
        : width_(width)
        , height_(height)
    {
    }

    int32 Whole() { return rand(); }
    // A number in [0, 1): the draw times 2^-31, exact in double.
    double Unit() { return rand() * (1.0 / 2147483648.0); }
    // +1 for an odd draw, -1 for an even one.
    double Sign() { return (rand() & 1) != 0 ? 1.0 : -1.0; }
    float CenterX() { return ToFloat(Unit() * (static_cast<double>(width_) - 1)); }
    float CenterY() { return ToFloat(Unit() * (static_cast<double>(height_) - 1)); }
    // s x (n mod 19 + 4): a whole count from 4 to 22 with a random sign.
    float SignedCount()
    {
        double sign = Sign();
        return ToFloat(sign * (Whole() % 19 + 4));
    }

    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    float width_;
    float height_;
};

// Every constructor argument is drawn into a local first, in the order of the draws, because
// the order in which C++ evaluates function arguments is unspecified.

PreCalc* MakeFunc1(Draws& draws)
{
    return new Func1(draws.Width(), draws.Height());
}

PreCalc* MakeLens1(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float power = ToFloat(2.7 * draws.Unit() + 0.3);
    float strength = ToFloat(3 * draws.Unit() - 1.5);
    return new Lens1(centerX, centerY, draws.Width(), draws.Height(), power, strength);
}

PreCalc* MakeTwist(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float amount = ToFloat(9 * draws.Unit() + 1);
    double sign = draws.Sign();
    float spin = ToFloat((1.9 * draws.Unit() + 0.1) * sign);
    return new Twist(centerX, centerY, amount, spin);
}

// The radial kind: spirals and wheels, chosen by a further draw.
PostCalc* MakeRadial(Draws& draws)
{
    int32 variant = draws.Whole() % 6;
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float count = draws.SignedCount();
    float W = draws.Width();
    float H = draws.Height();
    switch (variant) {
    case 0:
        return new SpiralCos(W, H, centerX, centerY, count);
    case 1:
        return new SpiralCos2(W, H, centerX, centerY, ToFloat(9 * draws.Unit() + 1), count);
    case 2:
        return new SpiralLin(W, H, centerX, centerY, count);
    case 3:
        return new SpiralLin2(W, H, centerX, centerY, ToFloat(9 * draws.Unit() + 1), count);
    case 4:
        return new WheelCos(centerX, centerY, count);
    default:
        return new WheelLin(centerX, centerY, count);
    }
}

PostCalc* MakeSnail(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double sign = draws.Sign();
    float winding = ToFloat((1.9 * draws.Unit() + 0.1) * sign);
    return new Snail(draws.Width(), draws.Height(), centerX, centerY, winding);
}

// The circle kind, chosen by a further draw.
PostCalc* MakeCircle(Draws& draws)
{
    int32 variant = draws.Whole() % 2;
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double sign = draws.Sign();
    float rings = ToFloat((14.5 * draws.Unit() + 0.5) * sign);
    if (variant == 0)
        return new CircleCos(centerX, centerY, draws.Width(), draws.Height(), rings);
    return new CircleLin(centerX, centerY, draws.Width(), draws.Height(), rings);
}

PostCalc* MakeGrid(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float cellWidth = ToFloat(385 * draws.Unit() + 15);
    float cellHeight = ToFloat(385 * draws.Unit() + 15);
    float amplitude = ToFloat(0.5 * draws.Unit() + 0.05);
    return new Grid(centerX, centerY, cellWidth, cellHeight, amplitude);
}

PostCalc* MakeWaves(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    double signX = draws.Sign();
    float freqX = ToFloat((19 * draws.Unit() + 1) * signX);
    double signY = draws.Sign();
    float freqY = ToFloat((19 * draws.Unit() + 1) * signY);
    return new Waves(centerX, centerY, draws.Width(), draws.Height(), freqX, freqY);
}

PostCalc* MakeField(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float freqX = ToFloat(29 * draws.Unit() + 1);
    float freqY = ToFloat(29 * draws.Unit() + 1);
    float amplitude = ToFloat(0.5 * draws.Unit() + 0.05);
    return new Field(centerX, centerY, draws.Width(), draws.Height(), freqX, freqY, amplitude);
}

PostCalc* MakeHole(Draws& draws)
{
    float centerX = draws.CenterX();
    float centerY = draws.CenterY();
    float steepness = ToFloat(draws.Whole() % 5 + 1);
    float sign = ToFloat(draws.Sign());
    return new Hole(centerX, centerY, draws.Width(), draws.Height(), steepness, sign);
}

const int32 kLargestDraw = 2147483647;

template<typename Item>
void EmptyList(BList* list)
{
    while (list->ItemAt(0) != nullptr)
        delete static_cast<Item*>(list->RemoveItem(static_cast<int32>(0)));
}

} // namespace

void Function::DeleteComposition()
{
    EmptyList<PreCalc>(preCalcs_);
    EmptyList<PostCalc>(postCalcs_);
}

void Function::Init()
{
    DeleteComposition();

    Draws draws(width_, height_);

    // One or two transforms, each kind at most once.
    int32 transformCount = draws.Whole() % 2 + 1;
    int transformQuota[3] = { 1, 1, 1 };
    for (int32 slot = 0; slot < transformCount; slot++) {
        int32 n = draws.Whole();
        if (n == kLargestDraw)
            continue; // n + 1 does not fit: the slot stays empty
        int kind = (n + 1) % 3;
        while (transformQuota[kind] == 0)
            kind = (kind + 1) % 3;
        PreCalc* transform = kind == 0 ? MakeFunc1(draws)
            : kind == 1                ? MakeLens1(draws)
                                       : MakeTwist(draws);
        preCalcs_->AddItem(transform);
        transformQuota[kind]--;
    }

    // Two to five value fields. The kinds 0..6 are radial, snail, circle, grid, waves, field
    // and hole; grid and field draw on one shared quota.
    static const int kQuotaOfKind[7] = { 0, 1, 2, 3, 4, 3, 5 };
    int32 fieldCount = draws.Whole() % 4 + 2;
    int fieldQuota[6] = { 2, 1, 2, 1, 1, 1 };
    for (int32 slot = 0; slot < fieldCount; slot++) {
        int32 n = draws.Whole();
        if (n == kLargestDraw)
            continue;
        int32 k = n + 1;
        bool overflow = false;
        while (fieldQuota[kQuotaOfKind[k % 7]] == 0) {
            if (k == kLargestDraw) {
                overflow = true;
                break;
            }
            k++;
        }
        if (overflow)
            continue;

        int kind = k % 7;
        PostCalc* field = nullptr;
        switch (kind) {
        case 0:
            field = MakeRadial(draws);
            break;
        case 1:
            field = MakeSnail(draws);
            break;
        case 2:
            field = MakeCircle(draws);
            break;
        case 3:
            field = MakeGrid(draws);
            break;
        case 4:
            field = MakeWaves(draws);
            break;
        case 5:
            field = MakeField(draws);
            break;
        default:
            field = MakeHole(draws);
            break;
        }
        postCalcs_->AddItem(field);
        fieldQuota[kQuotaOfKind[kind]]--;
    }
}

