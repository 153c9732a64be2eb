#include "Functions.h"

#include "../host/Settings.h"
#include "PatternMath.h"

#include <List.h>
#include <OS.h>

#include <atomic>
#include <cstdlib>

using namespace pattern_math;

namespace {

// Pi and two pi are the single-precision values, widened wherever they meet a double.
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

inline float ToFloat(double value)
{
    return static_cast<float>(value);
}

// Distance from a centre, unrounded.
inline double Distance(float centerX, float centerY, float x, float y)
{
    double dx = static_cast<double>(centerX) - x;
    double dy = static_cast<double>(centerY) - y;
    return Sqrt(dx * dx + dy * dy);
}

// Angle around a centre with y counted upwards, from -pi/2 to 3pi/2, given the rounded
// distance r. At the centre itself the quotient is 0 / 0; it is taken as 0 there, and any
// quotient pushed past +-1 is held at the end of the range, so the angle is always finite.
inline double PolarAngle(float centerX, float centerY, float x, float y, float r)
{
    double quotient = (static_cast<double>(centerY) - y) / (1.000001 * r);
    if (!(quotient >= -1.0 && quotient <= 1.0))
        quotient = quotient > 1.0 ? 1.0 : (quotient < -1.0 ? -1.0 : 0.0);
    float a = ToFloat(Asin(quotient));
    if (static_cast<double>(x) - centerX < 0)
        return static_cast<double>(kPi) - a;
    return a;
}

// Sawtooth of the phase of t, rounded once at the end.
inline float Sawtooth(double t)
{
    return ToFloat((t - Floor(t) - 0.5) * 1.999);
}

// Eased profile of the phase of t; the phase is rounded to float first.
inline float Eased(double t)
{
    float f = ToFloat(t - Floor(t));
    float m = ToFloat(0.4999 * Cos(static_cast<double>(kTwoPi) * f) + 0.4999);
    return f < 0.5f ? -m : m;
}

// Distance from the centre to the farthest corner of the picture (0, 0)-(width, height).
inline float MaxRadius(float centerX, float centerY, float width, float height)
{
    double dx = static_cast<double>(width) - centerX;
    double dy = static_cast<double>(height) - centerY;
    double farX = centerX > dx ? static_cast<double>(centerX) : dx;
    double farY = centerY > dy ? static_cast<double>(centerY) : dy;
    return ToFloat(Sqrt(farX * farX + farY * farY));
}

} // namespace

PreCalc::~PreCalc() = default;
PostCalc::~PostCalc() = default;

// Transforms.

Twist::Twist(float centerX, float centerY, float amount, float spin)
    : centerX_(centerX)
    , centerY_(centerY)
    , amount_(amount)
    , spin_(spin)
{
}

void Twist::Calculate(float x, float y, float* outX, float* outY)
{
    // The turn depends on the distance alone; amount_ and spin_ are kept but not used.
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    float phi = ToFloat(theta + static_cast<double>(kTwoPi) * Sqrt(static_cast<double>(r) / 1120));
    *outX = ToFloat(centerX_ + static_cast<double>(r) * Cos(phi));
    *outY = ToFloat(centerY_ + static_cast<double>(r) * Sin(phi));
}

Lens1::Lens1(float centerX, float centerY, float width, float height, float power, float strength)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , power_(power)
    , strength_(strength)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
{
}

void Lens1::Calculate(float x, float y, float* outX, float* outY)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double c = Cos(static_cast<double>(r) / (static_cast<double>(maxRadius_) + 0.01) * kPi * 0.5);
    // Beyond the lens's reach the cosine is no longer positive and a fractional power has no
    // real value; such points are left where they are.
    float k = c > 0 ? ToFloat(Pow(c, power_) * strength_) : 0.0f;
    *outX = ToFloat(x + (static_cast<double>(centerX_) - x) * k);
    *outY = ToFloat(y + (static_cast<double>(centerY_) - y) * k);
}

Func1::Func1(float width, float height)
    : width_(width)
    , height_(height)
{
}

void Func1::Calculate(float x, float y, float* outX, float* outY)
{
    *outX = ToFloat((1 - Cos(static_cast<double>(x) / width_ * kPi)) * 0.5 * width_);
    *outY = ToFloat((1 - Cos(static_cast<double>(y) / height_ * kPi)) * 0.5 * height_);
}

// Polar fields.

SpiralLin::SpiralLin(float width, float height, float centerX, float centerY, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
{
}

float SpiralLin::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    double q = Sqrt(r / (static_cast<double>(width_) + height_));
    float t = ToFloat(arms_ * (theta + 3 * q) / kTwoPi);
    return Sawtooth(t);
}

SpiralCos::SpiralCos(float width, float height, float centerX, float centerY, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
{
}

float SpiralCos::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    double q = Sqrt(r / (static_cast<double>(width_) + height_));
    float t = ToFloat(arms_ * (theta + 3 * q) / kTwoPi);
    return Eased(t);
}

SpiralLin2::SpiralLin2(
    float width, float height, float centerX, float centerY, float falloff, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
    , falloff_(falloff)
{
}

float SpiralLin2::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    float t = ToFloat(
        arms_ * (theta + 3 * Sqrt(falloff_ / (static_cast<double>(r) + falloff_))) / kTwoPi);
    return Sawtooth(t);
}

SpiralCos2::SpiralCos2(
    float width, float height, float centerX, float centerY, float falloff, float arms)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , arms_(arms)
    , falloff_(falloff)
{
}

float SpiralCos2::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    float t = ToFloat(
        arms_ * (theta + 3 * Sqrt(falloff_ / (static_cast<double>(r) + falloff_))) / kTwoPi);
    return Eased(t);
}

Snail::Snail(float width, float height, float centerX, float centerY, float winding)
    : width_(width)
    , height_(height)
    , centerX_(centerX)
    , centerY_(centerY)
    , winding_(winding)
{
}

float Snail::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double theta = PolarAngle(centerX_, centerY_, x, y, r);
    float t = ToFloat(
        (theta + 100.0 * winding_ * Sqrt(r / (static_cast<double>(width_) + height_))) / kTwoPi);
    return Sawtooth(t);
}

WheelLin::WheelLin(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

float WheelLin::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double t = spokes_ * PolarAngle(centerX_, centerY_, x, y, r) / kTwoPi;
    return ToFloat(1 - 2 * (t - Floor(t)));
}

WheelCos::WheelCos(float centerX, float centerY, float spokes)
    : centerX_(centerX)
    , centerY_(centerY)
    , spokes_(spokes)
{
}

float WheelCos::Calculate(float x, float y)
{
    float r = ToFloat(Distance(centerX_, centerY_, x, y));
    double t = spokes_ * PolarAngle(centerX_, centerY_, x, y, r) / kTwoPi;
    return Eased(t);
}

// Radial fields.

CircleLin::CircleLin(float centerX, float centerY, float width, float height, float rings)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , rings_(rings)
{
}

float CircleLin::Calculate(float x, float y)
{
    double d = Distance(centerX_, centerY_, x, y);
    float t = ToFloat(d / (static_cast<double>(maxRadius_) + 0.1) * rings_);
    return Sawtooth(t);
}

CircleCos::CircleCos(float centerX, float centerY, float width, float height, float rings)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , rings_(rings)
{
}

float CircleCos::Calculate(float x, float y)
{
    double d = Distance(centerX_, centerY_, x, y);
    float t = ToFloat(d / (static_cast<double>(maxRadius_) + 0.1) * rings_);
    return Eased(t);
}

Hole::Hole(float centerX, float centerY, float width, float height, float steepness, float sign)
    : centerX_(centerX)
    , centerY_(centerY)
    , maxRadius_(MaxRadius(centerX, centerY, width, height))
    , steepness_(steepness)
    , sign_(sign)
{
}

float Hole::Calculate(float x, float y)
{
    double d = Distance(centerX_, centerY_, x, y);
    float u = ToFloat(d / (static_cast<double>(maxRadius_) + 0.1) * steepness_);
    float t = ToFloat(0.1 / (static_cast<double>(u) + 0.1) * sign_);
    return Sawtooth(t);
}

// Plane fields.

Waves::Waves(float centerX, float centerY, float width, float height, float freqX, float freqY)
    : centerX_(centerX)
    , centerY_(centerY)
    , width_(width)
    , height_(height)
    , freqX_(freqX)
    , freqY_(freqY)
{
}

float Waves::Calculate(float x, float y)
{
    double t = ((static_cast<double>(x) - centerX_) * freqX_
                   + (static_cast<double>(y) - centerY_) * freqY_)
        / (static_cast<double>(width_) + height_);
    // No phase is taken: the plane is not wrapped here, the renderer's modulo does that.
    return ToFloat((t - 0.5) * 1.999);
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

float Field::Calculate(float x, float y)
{
    // The centre is kept but not used: the egg-crate is anchored at the picture's corner.
    double sum = Cos(static_cast<double>(kPi) * x * freqX_ / width_)
        + Cos(static_cast<double>(kPi) * y * freqY_ / height_) + 2;
    return ToFloat(sum * 0.25 * amplitude_);
}

Grid::Grid(float centerX, float centerY, float cellWidth, float cellHeight, float amplitude)
    : centerX_(centerX)
    , centerY_(centerY)
    , cellWidth_(cellWidth)
    , cellHeight_(cellHeight)
    , amplitude_(amplitude)
{
}

float Grid::Calculate(float x, float y)
{
    double gx = (static_cast<double>(x) - centerX_) / cellWidth_;
    double gy = (static_cast<double>(y) - centerY_) / cellHeight_;
    float fx = ToFloat(gx - Floor(gx));
    float fy = ToFloat(gy - Floor(gy));
    // Both replacements are exact in float (fx lies in (0.5, 1) there).
    if (fx > 0.5f)
        fx = ToFloat(1 - static_cast<double>(fx));
    if (fy > 0.5f)
        fy = ToFloat(1 - static_cast<double>(fy));
    float sx = ToFloat(Sin(static_cast<double>(fx) * kTwoPi));
    float sy = ToFloat(Sin(static_cast<double>(fy) * kTwoPi));
    return ToFloat((1 - static_cast<double>(sx) * sy) * amplitude_);
}

// The picture generator.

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

Function::Function(bool* running, uint8* bits, float width, float height, int colorOffset)
    : running_(running)
    , bits_(bits)
    , width_(width)
    , height_(height)
    , colorOffset_(colorOffset)
    , preCalcs_(new BList(10))
    , postCalcs_(new BList(10))
{
}

Function::~Function()
{
    EmptyList<PreCalc>(preCalcs_);
    delete preCalcs_;
    EmptyList<PostCalc>(postCalcs_);
    delete postCalcs_;
}

void Function::Init()
{
    EmptyList<PreCalc>(preCalcs_);
    EmptyList<PostCalc>(postCalcs_);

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

bool Function::KeepRunning() const
{
    return std::atomic_ref<bool>(*running_).load(std::memory_order_relaxed);
}

uint8 Function::Evaluate(float sampleX, float sampleY)
{
    // Every transform sees the sample point itself; the last one decides the working point.
    float px = sampleX;
    float py = sampleY;
    for (int32 i = 0; PreCalc* transform = static_cast<PreCalc*>(preCalcs_->ItemAt(i)); i++)
        transform->Calculate(sampleX, sampleY, &px, &py);

    double sum = 0;
    for (int32 i = 0; PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(i)); i++)
        sum += field->Calculate(px, py);

    // A floored value that is not finite or does not fit 32 bits counts as -2^31.
    float floored = ToFloat(Floor(sum * 64 + 0.5));
    int32 q = floored >= -2147483648.0f && floored < 2147483648.0f ? static_cast<int32>(floored)
                                                                   : INT32_MIN;
    int32 m = q % 128;
    if (m < 0)
        m += 128;
    return static_cast<uint8>(colorOffset_ + m);
}

// The display reads the frame buffer while it is being drawn: each byte is stored whole, as
// a relaxed atomic store (a plain byte store on the machine).
inline void StorePixel(uint8* pixel, uint8 value)
{
    std::atomic_ref<uint8>(*pixel).store(value, std::memory_order_relaxed);
}

void Function::Plot(double column, double row, int rowLength)
{
    // The position is exact; the sample point is its nearest float.
    uint8 value = Evaluate(ToFloat(column), ToFloat(row));
    StorePixel(bits_ + static_cast<int64>(row) * rowLength + static_cast<int64>(column), value);
}

void Function::Draw(float x, float y)
{
    // The rings only stay inside the picture for a centre inside it (its far edges included).
    if (!(x >= 0 && x <= width_ && y >= 0 && y <= height_))
        return;

    const int rowLength = static_cast<int>(width_);
    const double width = width_;
    const double height = height_;
    // The bounds and cursors are kept in double: they stay exact, so a fractional centre
    // still reaches every pixel exactly once.
    double left = static_cast<double>(x) - 1;
    double right = x;
    double top = static_cast<double>(y) - 1;
    double bottom = y;

    for (;;) {
        if (!(top >= 0 || right < width || bottom < height || left >= 0))
            return;
        if (!KeepRunning())
            return;

        if (top >= 0) {
            for (double h = left + 1; h < right; h += 1)
                Plot(h, top, rowLength);
            top -= 1;
        }
        if (right < width) {
            for (double v = top + 1; v < bottom; v += 1)
                Plot(right, v, rowLength);
            right += 1;
        }
        if (bottom < height) {
            for (double h = right - 1; h > left; h -= 1)
                Plot(h, bottom, rowLength);
            bottom += 1;
        }
        if (left >= 0) {
            for (double v = bottom - 1; v > top; v -= 1)
                Plot(left, v, rowLength);
            left -= 1;
        }

        int32 speed = read_setting(&Settings::drawing_speed);
        if (speed != 11)
            Pause(2000 * (10 - static_cast<bigtime_t>(speed)));
    }
}

void Function::Pause(bigtime_t microseconds)
{
    // Stored settings may hold any speed, and a very low one asks for pauses of days. Past
    // the slowest speed the panel offers, sleep in ticks that each look at the running flag,
    // so that a stop is still answered within a tick.
    const bigtime_t kLongestSinglePause = 20000;
    const bigtime_t kTick = 10000;
    if (microseconds <= kLongestSinglePause) {
        snooze(microseconds);
        return;
    }
    for (bigtime_t left = microseconds; left > 0 && KeepRunning(); left -= kTick)
        snooze(left < kTick ? left : kTick);
}

void Function::DrawPixel(float x, float y, int rowLength)
{
    StorePixel(bits_ + static_cast<int64>(static_cast<int32>(y)) * rowLength + static_cast<int32>(x),
        Evaluate(x, y));
}
