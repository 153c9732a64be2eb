// The renderer: a Function's construction, Draw's square rings around the centre, the pixel
// evaluation they share with DrawPixel, and the quantisation of the summed fields into a
// palette half.

#include "Functions.h"

#include "Geometry.h"
#include "Pause.h"
#include "Settings.h"

#include <List.h>
#include <OS.h>

#include <atomic>
#include <cmath>

using namespace pattern_geometry;

namespace {

// Columns 0 to trunc(width) (or rows), when the picture has a size that a frame buffer can
// have; otherwise none, and Draw maps every pixel.
size_t AxisTableSize(float side)
{
    const float kLargestSide = 65536;
    return side >= 0 && side <= kLargestSide ? static_cast<size_t>(side) + 1 : 0;
}

// Whether v is a whole multiple of 2^-30 (scaling by a power of two is exact).
bool IsMultipleOfTwoToMinus30(float v)
{
    double scaled = std::ldexp(static_cast<double>(v), 30);
    return std::floor(scaled) == scaled;
}

// How many fields that join axis parts get tables of their parts; Init makes at most one.
const int kAxisPartTables = 2;

// The summed value is quantised in three steps, which Flush runs as three loops, each of
// which vectorises: scaling, flooring (rounded to float), and reducing modulo 128 into the
// palette half that starts at colorOffset.
inline double Scaled(double sum)
{
    return sum * 64 + 0.5;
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

// Reads table[index[i]] for every point.
template<typename Value>
PATTERN_LOOPS void GatherLoops(
    const Value* table, const int32* index, int count, Value* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = table[index[i]];
}

// The fields' values are summed in list order onto 0. The first value is added to 0 in the
// loop that starts the sums, and the last one in the loop that scales them.
PATTERN_LOOPS void StartSumLoops(const float* values, int count, double* __restrict sums)
{
    for (int i = 0; i < count; i++)
        sums[i] = 0.0 + values[i];
}

PATTERN_LOOPS void AddLoops(const float* values, int count, double* __restrict sums)
{
    for (int i = 0; i < count; i++)
        sums[i] += values[i];
}

PATTERN_LOOPS void AddAndScaleLoops(const float* values, int count, double* __restrict sums)
{
    for (int i = 0; i < count; i++)
        sums[i] = Scaled(sums[i] + values[i]);
}

PATTERN_LOOPS void OnlyValueScaledLoops(const float* values, int count, double* __restrict sums)
{
    for (int i = 0; i < count; i++)
        sums[i] = Scaled(0.0 + values[i]);
}

PATTERN_LOOPS void NoValueScaledLoops(int count, double* __restrict sums)
{
    for (int i = 0; i < count; i++)
        sums[i] = Scaled(0.0);
}

// The floored sums rounded to float, reduced into the palette half, and stored.
PATTERN_LOOPS void StoreLoops(const double* floors, const int32* column, const int32* row,
    int count, int colorOffset, int32 rowLength, uint8* bits)
{
    uint8 indices[kBatch];
    int64 offsets[kBatch];
    for (int i = 0; i < count; i++)
        indices[i] = IndexOfFloored(ToFloat(floors[i]), colorOffset);
    // The offsets in a loop of their own, which vectorises; the stores one byte at a time,
    // unrolled, since the loop's own steps cost as much as the stores.
    for (int i = 0; i < count; i++)
        offsets[i] = static_cast<int64>(row[i]) * rowLength + column[i];
#pragma GCC unroll 8
    for (int i = 0; i < count; i++)
        StorePixel(bits + offsets[i], indices[i]);
}

// The same for a run of pixels one stride apart from first.
PATTERN_LOOPS void StoreRunLoops(
    const double* floors, int count, int colorOffset, uint8* first, int64 stride)
{
    uint8 indices[kBatch];
    for (int i = 0; i < count; i++)
        indices[i] = IndexOfFloored(ToFloat(floors[i]), colorOffset);
    // Unrolled, as in StoreLoops.
#pragma GCC unroll 8
    for (int i = 0; i < count; i++)
        StorePixel(first + i * stride, indices[i]);
}

// count copies of one value.
template<typename Value>
PATTERN_LOOPS void FillLoops(Value value, int count, Value* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = value;
}

// The values from first down to first - (count - 1), in that order.
template<typename Value>
PATTERN_LOOPS void ReversedCopyLoops(const Value* first, int count, Value* __restrict values)
{
    for (int i = 0; i < count; i++)
        values[i] = first[-i];
}

// The sample points and positions of count pixels along one side of a ring, the k-th at
// along + k step.
PATTERN_LOOPS void SideLoops(double along, double step, int count, float acrossSample,
    int32 acrossIndex, float* __restrict sampleAlong, int32* __restrict indexAlong,
    float* __restrict sampleAcross, int32* __restrict indexAcross)
{
    for (int k = 0; k < count; k++) {
        double position = along + k * step;
        sampleAlong[k] = ToFloat(position);
        indexAlong[k] = static_cast<int32>(position);
        sampleAcross[k] = acrossSample;
        indexAcross[k] = acrossIndex;
    }
}

// The positions alone, where the working points are read from the axis tables by column
// and row and the sample points are not needed.
PATTERN_LOOPS void SideIndexLoops(double along, double step, int count, int32 acrossIndex,
    int32* __restrict indexAlong, int32* __restrict indexAcross)
{
    for (int k = 0; k < count; k++) {
        indexAlong[k] = static_cast<int32>(along + k * step);
        indexAcross[k] = acrossIndex;
    }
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
    , columnX_(AxisTableSize(width))
    , rowY_(AxisTableSize(height))
    , fieldPartsX_(kAxisPartTables * columnX_.size())
    , fieldPartsY_(kAxisPartTables * rowY_.size())
{
}

Function::~Function()
{
    DeleteComposition();
    delete preCalcs_;
    delete postCalcs_;
}

bool Function::KeepRunning() const
{
    return std::atomic_ref<bool>(*running_).load(std::memory_order_relaxed);
}

// Pixels are evaluated a batch at a time: the transform and each field run their batch form
// over all the batch's points before the next one runs. Every pixel gets the same working
// point, the same field values and the same sum as one evaluated on its own.
struct Function::Batch {
    Batch(PreCalc* lastTransform, int rowLength)
        : lastTransform(lastTransform)
        , rowLength(rowLength)
    {
    }

    // The one transform that decides the working points, if any.
    PreCalc* lastTransform;
    int rowLength;
    // Set by PrepareAxisTables: the working points are read from columnX_ and rowY_, and
    // these fields, in list order, join the parts in fieldPartsX_ and fieldPartsY_.
    bool fromAxisTables = false;
    AxisPartsPostCalc* axisFields[kAxisPartTables] = {};
    int axisFieldCount = 0;
    // The pixels queued so far, and where each is sampled.
    int queued = 0;
    float sampleX[kBatch];
    float sampleY[kBatch];
    int32 column[kBatch];
    int32 row[kBatch];
};

PreCalc* Function::LastTransform() const
{
    PreCalc* last = nullptr;
    for (int32 t = 0; PreCalc* transform = static_cast<PreCalc*>(preCalcs_->ItemAt(t)); t++)
        last = transform;
    return last;
}

// Evaluates and writes the first count pixels of the batch.
void Function::Flush(Batch& batch, int count)
{
    if (count == 0)
        return;
    // Every transform maps the sample points themselves, never another transform's output,
    // and overwrites both outputs: the working points are the last one's images of the
    // sample points, and the transforms before it are not evaluated at all.
    float mappedX[kBatch];
    float mappedY[kBatch];
    // Without a transform the working points are the sample points themselves.
    const float* px = batch.sampleX;
    const float* py = batch.sampleY;
    // Fields that join their parts read them from the tables, not the working points.
    const bool pointsNeeded = postCalcs_->CountItems() > batch.axisFieldCount;
    if (batch.fromAxisTables) {
        if (pointsNeeded) {
            RunLoops<GatherLoops<float>>(columnX_.data(),
                static_cast<const int32*>(batch.column), count, static_cast<float*>(mappedX));
            RunLoops<GatherLoops<float>>(rowY_.data(), static_cast<const int32*>(batch.row),
                count, static_cast<float*>(mappedY));
        }
        px = mappedX;
        py = mappedY;
    } else if (batch.lastTransform != nullptr) {
        batch.lastTransform->CalculateBatch(batch.sampleX, batch.sampleY, count, mappedX, mappedY);
        px = mappedX;
        py = mappedY;
    }

    double sums[kBatch];
    SumFields(batch, px, py, count, sums, [&](int axisField, float* values) {
        const double* tableX = &fieldPartsX_[axisField * columnX_.size()];
        const double* tableY = &fieldPartsY_[axisField * rowY_.size()];
        batch.axisFields[axisField]->JoinPartsAt(
            tableX, tableY, batch.column, batch.row, count, values);
    });
    double floors[kBatch];
    FloorEach(sums, count, floors);
    RunLoops<StoreLoops>(static_cast<const double*>(floors),
        static_cast<const int32*>(batch.column), static_cast<const int32*>(batch.row), count,
        colorOffset_, static_cast<int32>(batch.rowLength), bits_);
}

// The fields' values at the working points, summed and scaled; joinAxisField(i, values)
// gives the values of the i-th field that joins axis parts from the tables.
template<typename JoinAxisField>
void Function::SumFields(Batch& batch, const float* px, const float* py, int count,
    double* sums, JoinAxisField joinAxisField)
{
    float values[kBatch];
    const int32 fieldCount = postCalcs_->CountItems();
    int axisField = 0;
    for (int32 f = 0; f < fieldCount; f++) {
        PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(f));
        if (axisField < batch.axisFieldCount && field == batch.axisFields[axisField])
            joinAxisField(axisField++, values);
        else
            field->CalculateBatch(px, py, count, values);
        const float* fieldValues = values;
        if (fieldCount == 1)
            RunLoops<OnlyValueScaledLoops>(fieldValues, count, sums);
        else if (f == 0)
            RunLoops<StartSumLoops>(fieldValues, count, sums);
        else if (f == fieldCount - 1)
            RunLoops<AddAndScaleLoops>(fieldValues, count, sums);
        else
            RunLoops<AddLoops>(fieldValues, count, sums);
    }
    if (fieldCount == 0)
        RunLoops<NoValueScaledLoops>(count, sums);
}

// Evaluates and writes count pixels of one side of a ring, where the working points come
// from the axis tables: the pixels share a row (or a column), and their columns (or rows)
// follow each other from along, upwards or downwards. The working points and the fields'
// parts along the side are then consecutive entries of the tables, read in place (or copied
// in reverse), and the one across is the same for all: no pixel's entries are gathered.
void Function::FlushRun(Batch& batch, Side side, int32 across, int32 along, bool downwards,
    int count)
{
    const bool alongRow = side == Side::kAlongRow;
    const std::vector<float>& alongPoints = alongRow ? columnX_ : rowY_;
    const float acrossPoint = alongRow ? rowY_[across] : columnX_[across];
    float pointsAlong[kBatch];
    float pointsAcross[kBatch];
    const float* pointAlong = &alongPoints[along];
    if (postCalcs_->CountItems() > batch.axisFieldCount) {
        if (downwards) {
            RunLoops<ReversedCopyLoops<float>>(pointAlong, count, static_cast<float*>(pointsAlong));
            pointAlong = pointsAlong;
        }
        RunLoops<FillLoops<float>>(acrossPoint, count, static_cast<float*>(pointsAcross));
    }
    const float* px = alongRow ? pointAlong : pointsAcross;
    const float* py = alongRow ? pointsAcross : pointAlong;

    double sums[kBatch];
    SumFields(batch, px, py, count, sums, [&](int axisField, float* values) {
        const double* tableX = &fieldPartsX_[axisField * columnX_.size()];
        const double* tableY = &fieldPartsY_[axisField * rowY_.size()];
        const double* partsAlong = alongRow ? tableX : tableY;
        const double acrossPart = alongRow ? tableY[across] : tableX[across];
        double alongParts[kBatch];
        double acrossParts[kBatch];
        const double* partAlong = &partsAlong[along];
        if (downwards) {
            RunLoops<ReversedCopyLoops<double>>(partAlong, count, static_cast<double*>(alongParts));
            partAlong = alongParts;
        }
        RunLoops<FillLoops<double>>(acrossPart, count, static_cast<double*>(acrossParts));
        const double* partX = alongRow ? partAlong : acrossParts;
        const double* partY = alongRow ? acrossParts : partAlong;
        batch.axisFields[axisField]->JoinParts(partX, partY, count, values);
    });
    double floors[kBatch];
    FloorEach(sums, count, floors);
    const int64 rowLength = batch.rowLength;
    const int64 column = alongRow ? along : across;
    const int64 row = alongRow ? across : along;
    const int64 step = (alongRow ? 1 : rowLength) * (downwards ? -1 : 1);
    RunLoops<StoreRunLoops>(static_cast<const double*>(floors), count, colorOffset_,
        bits_ + row * rowLength + column, step);
}

void Function::PrepareAxisTables(Batch& batch, double fractionX, double fractionY)
{
    PreCalc* transform = batch.lastTransform;
    if (columnX_.empty() || rowY_.empty()
        || (transform != nullptr && !transform->MapsAxesApart()))
        return;

    // Column c is sampled at the float nearest to c + fractionX, row r at r + fractionY.
    const size_t columns = columnX_.size();
    const size_t rows = rowY_.size();
    for (size_t c = 0; c < columns; c++)
        columnX_[c] = ToFloat(static_cast<double>(c) + fractionX);
    for (size_t r = 0; r < rows; r++)
        rowY_[r] = ToFloat(static_cast<double>(r) + fractionY);
    if (transform != nullptr) {
        // outX depends on x alone and outY on y alone, so mapping the points (column c's x,
        // row c's y) maps both tables at once.
        const size_t longer = columns > rows ? columns : rows;
        float x[kBatch];
        float y[kBatch];
        float outX[kBatch];
        float outY[kBatch];
        for (size_t start = 0; start < longer; start += kBatch) {
            int count = longer - start < kBatch ? static_cast<int>(longer - start) : kBatch;
            for (int i = 0; i < count; i++) {
                x[i] = columnX_[start + i < columns ? start + i : columns - 1];
                y[i] = rowY_[start + i < rows ? start + i : rows - 1];
            }
            transform->CalculateBatch(x, y, count, outX, outY);
            for (int i = 0; i < count; i++) {
                if (start + i < columns)
                    columnX_[start + i] = outX[i];
                if (start + i < rows)
                    rowY_[start + i] = outY[i];
            }
        }
    }
    batch.fromAxisTables = true;
    PrepareFieldParts(batch);
}

void Function::PrepareFieldParts(Batch& batch)
{
    const size_t columns = columnX_.size();
    const size_t rows = rowY_.size();
    for (int32 f = 0; PostCalc* field = static_cast<PostCalc*>(postCalcs_->ItemAt(f)); f++) {
        if (batch.axisFieldCount == kAxisPartTables)
            break;
        AxisPartsPostCalc* parts = dynamic_cast<AxisPartsPostCalc*>(field);
        if (parts == nullptr)
            continue;
        double* partsX = &fieldPartsX_[batch.axisFieldCount * columns];
        double* partsY = &fieldPartsY_[batch.axisFieldCount * rows];
        for (size_t start = 0; start < columns; start += kBatch) {
            int count = columns - start < kBatch ? static_cast<int>(columns - start) : kBatch;
            parts->PartsOfX(&columnX_[start], count, &partsX[start]);
        }
        for (size_t start = 0; start < rows; start += kBatch) {
            int count = rows - start < kBatch ? static_cast<int>(rows - start) : kBatch;
            parts->PartsOfY(&rowY_[start], count, &partsY[start]);
        }
        batch.axisFields[batch.axisFieldCount++] = parts;
    }
}

// Adds a pixel to the batch, and evaluates the batch once it is full. The position is exact;
// the sample point is its nearest float.
void Function::QueuePixel(Batch& batch, double column, double row)
{
    int i = batch.queued;
    batch.sampleX[i] = ToFloat(column);
    batch.sampleY[i] = ToFloat(row);
    batch.column[i] = static_cast<int32>(column);
    batch.row[i] = static_cast<int32>(row);
    if (++batch.queued == kBatch) {
        Flush(batch, kBatch);
        batch.queued = 0;
    }
}

void Function::QueueSide(Batch& batch, Side side, double across, double first, double step,
    double end, bool wholeSteps)
{
    const bool alongRow = side == Side::kAlongRow;
    if (!wholeSteps) {
        for (double along = first; step > 0 ? along < end : along > end; along += step)
            QueuePixel(batch, alongRow ? along : across, alongRow ? across : along);
        return;
    }

    // Every position on the side is first + k step exactly, and the side ends a whole number
    // of steps from first: the positions are worked out a batch's worth at a time, in a loop
    // that vectorises. (first is a sum or a difference with 1, so it is never -0, and adding
    // k step for k = 0 leaves it as it is.)
    double remaining = (end - first) * step;
    if (!(remaining > 0))
        return;
    int64 count = static_cast<int64>(remaining);
    if (batch.fromAxisTables && (step == 1 || step == -1)
        && QueueRuns(batch, side, across, first, step, count))
        return;
    float* sampleAlong = alongRow ? batch.sampleX : batch.sampleY;
    float* sampleAcross = alongRow ? batch.sampleY : batch.sampleX;
    int32* indexAlong = alongRow ? batch.column : batch.row;
    int32* indexAcross = alongRow ? batch.row : batch.column;
    const float acrossSample = ToFloat(across);
    const int32 acrossIndex = static_cast<int32>(across);
    double along = first;
    while (count > 0) {
        const int start = batch.queued;
        const int take = count < kBatch - start ? static_cast<int>(count) : kBatch - start;
        if (batch.fromAxisTables) {
            RunLoops<SideIndexLoops>(
                along, step, take, acrossIndex, indexAlong + start, indexAcross + start);
        } else {
            RunLoops<SideLoops>(along, step, take, acrossSample, acrossIndex,
                sampleAlong + start, indexAlong + start, sampleAcross + start,
                indexAcross + start);
        }
        along += take * step;
        count -= take;
        batch.queued += take;
        if (batch.queued == kBatch) {
            Flush(batch, kBatch);
            batch.queued = 0;
        }
    }
}

// Evaluates a side whose positions are first + k step, k below count, by runs of FlushRun,
// after the pixels already queued. Their indices (the positions' truncations) are first's
// plus k step: every position is at least the lowest one, and where that is not negative,
// truncating is flooring, which commutes with adding a whole number. Returns false, having
// done nothing, for a side that reaches below 0.
bool Function::QueueRuns(
    Batch& batch, Side side, double across, double first, double step, int64 count)
{
    const double lowest = step > 0 ? first : first + static_cast<double>(count - 1) * step;
    if (!(lowest >= 0))
        return false;
    Flush(batch, batch.queued);
    batch.queued = 0;
    const bool downwards = step < 0;
    const int32 acrossIndex = static_cast<int32>(across);
    int32 along = static_cast<int32>(first);
    while (count > 0) {
        const int take = count < kBatch ? static_cast<int>(count) : kBatch;
        FlushRun(batch, side, acrossIndex, along, downwards, take);
        along += downwards ? -take : take;
        count -= take;
    }
    return true;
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
    // Every bound and cursor is the centre plus a whole number. For a centre that is a
    // multiple of 2^-30 in a picture of sides up to 2^20, all of them are below 2^22 in
    // magnitude and so need at most 53 bits: each is exact, and a side's positions are its
    // first plus whole steps. Any other centre steps the cursors one by one.
    const double kLargestWholeStepSide = 1 << 20;
    const bool wholeSteps = IsMultipleOfTwoToMinus30(x) && IsMultipleOfTwoToMinus30(y)
        && width <= kLargestWholeStepSide && height <= kLargestWholeStepSide;
    Batch batch(LastTransform(), rowLength);
    PrepareAxisTables(batch, static_cast<double>(x) - std::floor(static_cast<double>(x)),
        static_cast<double>(y) - std::floor(static_cast<double>(y)));

    for (;;) {
        if (!(top >= 0 || right < width || bottom < height || left >= 0))
            return;
        if (!KeepRunning())
            return;

        if (top >= 0) {
            QueueSide(batch, Side::kAlongRow, top, left + 1, 1, right, wholeSteps);
            top -= 1;
        }
        if (right < width) {
            QueueSide(batch, Side::kAlongColumn, right, top + 1, 1, bottom, wholeSteps);
            right += 1;
        }
        if (bottom < height) {
            QueueSide(batch, Side::kAlongRow, bottom, right - 1, -1, left, wholeSteps);
            bottom += 1;
        }
        if (left >= 0) {
            QueueSide(batch, Side::kAlongColumn, left, bottom - 1, -1, top, wholeSteps);
            left -= 1;
        }
        // The ring is complete before the pause.
        Flush(batch, batch.queued);
        batch.queued = 0;

        int32 speed = read_setting(&Settings::drawing_speed);
        if (speed != 11)
            Pause(2000 * (10 - static_cast<bigtime_t>(speed)));
    }
}

void Function::Pause(bigtime_t microseconds)
{
    // Stored settings may hold any speed, and a very low one asks for pauses of days.
    PauseWhileRunning(*running_, [microseconds] { return microseconds; });
}

void Function::DrawPixel(float x, float y, int rowLength)
{
    // A batch of one.
    Batch batch(LastTransform(), rowLength);
    batch.sampleX[0] = x;
    batch.sampleY[0] = y;
    batch.column[0] = static_cast<int32>(x);
    batch.row[0] = static_cast<int32>(y);
    Flush(batch, 1);
}
