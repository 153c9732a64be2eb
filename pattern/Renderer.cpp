// The renderer: Draw's square rings around the centre, the pixel evaluation they share with
// DrawPixel, and the quantisation of the summed fields into a palette half.

#include "Functions.h"

#include "../host/Settings.h"
#include "Geometry.h"

#include <List.h>
#include <OS.h>

#include <atomic>

using namespace pattern_geometry;

bool Function::KeepRunning() const
{
    return std::atomic_ref<bool>(*running_).load(std::memory_order_relaxed);
}

namespace {

// The summed value is quantised in three steps, which Flush runs as three loops so that the
// first and the last can be vectorised: scaling, flooring (rounded to float), and reducing
// modulo 128 into the palette half that starts at colorOffset.
inline double Scaled(double sum)
{
    return sum * 64 + 0.5;
}

inline float Floored(double scaled)
{
    return ToFloat(Floor(scaled));
}

inline uint8 IndexOfFloored(float floored, int colorOffset)
{
    // A floored value that is not finite or does not fit 32 bits counts as -2^31.
    int32 q = floored >= -2147483648.0f && floored < 2147483648.0f ? static_cast<int32>(floored)
                                                                   : INT32_MIN;
    // q modulo 128 taken into 0..127 is, in two's complement, its low seven bits.
    return static_cast<uint8>(colorOffset + (q & 127));
}

// The display reads the frame buffer while it is being drawn: each byte is stored whole, as
// a relaxed atomic store (a plain byte store on the machine).
inline void StorePixel(uint8* pixel, uint8 value)
{
    std::atomic_ref<uint8>(*pixel).store(value, std::memory_order_relaxed);
}

} // namespace

// Pixels are evaluated a batch at a time: each transform and each field runs its batch form
// over all the batch's points before the next one runs. Every pixel gets the same calls, in
// the same order, and the same sum as one evaluated on its own.
struct Function::Batch {
    float sampleX[kBatch];
    float sampleY[kBatch];
    int64 offset[kBatch];
};

// Evaluates and writes the first count pixels of the batch.
void Function::Flush(Batch& batch, int count)
{
    // Every transform sees the sample points themselves, never another transform's output;
    // the last one decides the working points.
    float px[kBatch];
    float py[kBatch];
    for (int i = 0; i < count; i++) {
        px[i] = batch.sampleX[i];
        py[i] = batch.sampleY[i];
    }
    for (int32 t = 0; PreCalc* transform = static_cast<PreCalc*>(preCalcs_->ItemAt(t)); t++)
        transform->CalculateBatch(batch.sampleX, batch.sampleY, count, px, py);

    double sums[kBatch];
    float values[kBatch];
    for (int i = 0; i < count; i++)
        sums[i] = 0;
    for (int32 f = 0; PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(f)); f++) {
        field->CalculateBatch(px, py, count, values);
        for (int i = 0; i < count; i++)
            sums[i] += values[i];
    }

    float floored[kBatch];
    uint8 indices[kBatch];
    const int colorOffset = colorOffset_;
    for (int i = 0; i < count; i++)
        sums[i] = Scaled(sums[i]);
    for (int i = 0; i < count; i++)
        floored[i] = Floored(sums[i]);
    for (int i = 0; i < count; i++)
        indices[i] = IndexOfFloored(floored[i], colorOffset);
    for (int i = 0; i < count; i++)
        StorePixel(bits_ + batch.offset[i], indices[i]);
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
    Batch batch;
    int queued = 0;
    // Adds a pixel to the batch, and evaluates the batch once it is full. The position is
    // exact; the sample point is its nearest float.
    auto queue = [&](double column, double row) {
        batch.sampleX[queued] = ToFloat(column);
        batch.sampleY[queued] = ToFloat(row);
        batch.offset[queued] = static_cast<int64>(row) * rowLength + static_cast<int64>(column);
        if (++queued == kBatch) {
            Flush(batch, queued);
            queued = 0;
        }
    };

    for (;;) {
        if (!(top >= 0 || right < width || bottom < height || left >= 0))
            return;
        if (!KeepRunning())
            return;

        if (top >= 0) {
            for (double h = left + 1; h < right; h += 1)
                queue(h, top);
            top -= 1;
        }
        if (right < width) {
            for (double v = top + 1; v < bottom; v += 1)
                queue(right, v);
            right += 1;
        }
        if (bottom < height) {
            for (double h = right - 1; h > left; h -= 1)
                queue(h, bottom);
            bottom += 1;
        }
        if (left >= 0) {
            for (double v = bottom - 1; v > top; v -= 1)
                queue(left, v);
            left -= 1;
        }
        // The ring is complete before the pause.
        Flush(batch, queued);
        queued = 0;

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
    // A batch of one.
    Batch batch;
    batch.sampleX[0] = x;
    batch.sampleY[0] = y;
    batch.offset[0] = static_cast<int64>(static_cast<int32>(y)) * rowLength + static_cast<int32>(x);
    Flush(batch, 1);
}
