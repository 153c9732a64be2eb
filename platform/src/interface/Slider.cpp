/*
 * Draws a horizontal slider and turns mouse and keys into its value. ComputeLayout gives the
 * vertical places that drawing and hit testing share, while ThumbCentre and ValueForPoint convert
 * between value and x in opposite directions and must stay in step. A drag runs from MouseDown
 * through MouseMoved to MouseUp, held together by `tracking_` and `grabOffset_`. Mouse and keys
 * end in SetValue, which keeps the value within the limits and leaves storing and redrawing to
 * BControl.
 */
#include <Slider.h>

#include <algorithm>
#include <cmath>

namespace {

// The parts, in pixels.
const float kThumbWidth = 17;
const float kThumbHeight = 16;
const float kBarThickness = 6;
const float kGap = 2;
// From the thumb's centre to its edges.
const float kThumbHalf = (kThumbWidth - 1) / 2;

const rgb_color kText = { 0, 0, 0, 255 };
const rgb_color kDisabledText = { 128, 128, 128, 255 };
const rgb_color kWhite = { 255, 255, 255, 255 };
const rgb_color kBarFill = { 176, 176, 176, 255 };
const rgb_color kBarShade = { 96, 96, 96, 255 };
const rgb_color kThumbOutline = { 80, 80, 80, 255 };
const rgb_color kThumbShadow = { 152, 152, 152, 255 };
const rgb_color kMark = { 120, 120, 120, 255 };

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
    int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
    , minimum_(minValue)
    , maximum_(std::max(minValue, maxValue))
    , style_(thumbType)
    , hasLimitLabels_(false)
    , hashMarkCount_(0)
    , hashMarks_(B_HASH_MARKS_NONE)
    , keyIncrement_(1)
    , tracking_(false)
    , grabOffset_(0)
{
    // BControl starts at 0, which may lie outside the limits. The maximum was raised to at least
    // the minimum above, as std::clamp needs its bounds in order.
    BControl::SetValue(minimum_);
}

void BSlider::SetValue(int32 value)
{
    BControl::SetValue(std::clamp(value, minimum_, maximum_));
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum != nullptr)
        *minimum = minimum_;
    if (maximum != nullptr)
        *maximum = maximum_;
}

// Null for both removes the labels, and the getters then return null. With only one given, the
// other reads as an empty string.
void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    minLabel_ = minLabel != nullptr ? minLabel : "";
    maxLabel_ = maxLabel != nullptr ? maxLabel : "";
    hasLimitLabels_ = minLabel != nullptr || maxLabel != nullptr;
    Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
    return hasLimitLabels_ ? minLabel_.c_str() : nullptr;
}

const char* BSlider::MaxLimitLabel() const
{
    return hasLimitLabels_ ? maxLabel_.c_str() : nullptr;
}

void BSlider::SetHashMarkCount(int32 count)
{
    hashMarkCount_ = std::max<int32>(count, 0);
    Invalidate();
}

void BSlider::SetHashMarks(hash_mark_location where)
{
    hashMarks_ = where;
    Invalidate();
}

void BSlider::SetStyle(thumb_style style)
{
    style_ = style;
    Invalidate();
}

void BSlider::SetKeyIncrementValue(int32 increment)
{
    // At least 1, so that an arrow key neither stands still nor moves the value the wrong way.
    keyIncrement_ = std::max<int32>(increment, 1);
}

// Stacks label, thumb and limit labels from the top, in whole pixels. With a label, an ascent of
// 11.2 and a descent of 2.9, the text is 15 high, the thumb covers 17 to 32, the bar 22 to 27, and
// the limit labels start at 35. The height is the last row, 49, not the count of rows. Room for
// limit labels is kept even when there are none.
BSlider::Layout BSlider::ComputeLayout() const
{
    font_height metrics;
    GetFontHeight(&metrics);
    Layout layout;
    layout.ascent = std::ceil(metrics.ascent);
    layout.textHeight = std::ceil(metrics.ascent + metrics.descent);
    layout.thumbTop = Label() != nullptr ? layout.textHeight + kGap : 0;
    layout.thumbBottom = layout.thumbTop + kThumbHeight - 1;
    layout.barTop = layout.thumbTop + std::floor((kThumbHeight - kBarThickness) / 2);
    layout.barBottom = layout.barTop + kBarThickness - 1;
    layout.limitTop = layout.thumbBottom + 1 + kGap;
    layout.height = layout.limitTop + layout.textHeight - 1;
    return layout;
}

float BSlider::ThumbCentre(int32 value) const
{
    // The centre stops half a thumb short of either end, so the thumb stays inside the view. A
    // width of 216 leaves a span of 200; with limits 0 and 100, the value 25 lands at 8 + 50 = 58.
    float span = Bounds().Width() - 2 * kThumbHalf;
    if (span <= 0 || maximum_ == minimum_)
        return kThumbHalf;
    // In double, because the distance between two 32-bit limits can exceed 32 bits.
    double share = (static_cast<double>(value) - minimum_)
        / (static_cast<double>(maximum_) - minimum_);
    return kThumbHalf + static_cast<float>(std::floor(share * span + 0.5));
}

BRect BSlider::BarFrame() const
{
    Layout layout = ComputeLayout();
    return BRect(0, layout.barTop, Bounds().Width(), layout.barBottom);
}

BRect BSlider::ThumbFrame() const
{
    Layout layout = ComputeLayout();
    float centre = ThumbCentre(Value());
    return BRect(centre - kThumbHalf, layout.thumbTop, centre + kThumbHalf, layout.thumbBottom);
}

// Runs from the thumb's centre at the minimum to its centre at the maximum, the stretch over which
// Draw spreads the marks.
BRect BSlider::HashMarksFrame() const
{
    Layout layout = ComputeLayout();
    return BRect(kThumbHalf, layout.thumbTop, Bounds().Width() - kThumbHalf, layout.thumbBottom);
}

// The inverse of ThumbCentre: with a width of 216 and limits 0 and 100, x = 58 gives 50 / 200 and
// so 25. Only x counts, and points beyond the ends give the limits.
int32 BSlider::ValueForPoint(BPoint point) const
{
    float span = Bounds().Width() - 2 * kThumbHalf;
    if (span <= 0 || maximum_ == minimum_)
        return minimum_;
    double share = std::clamp((point.x - kThumbHalf) / span, 0.0f, 1.0f);
    double value = minimum_ + std::floor(share * (static_cast<double>(maximum_) - minimum_) + 0.5);
    return static_cast<int32>(std::clamp<double>(value, minimum_, maximum_));
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    float needed = std::max(kThumbWidth * 2, StringWidth(Label() != nullptr ? Label() : ""));
    // The limit labels share one line, so their widths are added, with 10 pixels to keep them
    // apart.
    needed = std::max(needed, StringWidth(minLabel_.c_str()) + StringWidth(maxLabel_.c_str()) + 10);
    *width = std::max(Bounds().Width(), std::ceil(needed) - 1);
    *height = ComputeLayout().height;
}

// Paints from back to front: the bar first, then the marks, then the thumb over both. The parts
// use the same layout as the mouse handling, so what is seen is what can be grabbed.
void BSlider::Draw(BRect)
{
    Layout layout = ComputeLayout();
    float right = Bounds().Width();

    // The label, underlined in the navigation colour while the slider has the focus.
    SetHighColor(IsEnabled() ? kText : kDisabledText);
    if (Label() != nullptr) {
        DrawString(Label(), BPoint(0, layout.ascent));
        if (IsFocus()) {
            SetHighColor(keyboard_navigation_color());
            float width = std::max(StringWidth(Label()), 1.0f);
            FillRect(BRect(0, layout.ascent + 1, std::ceil(width) - 1, layout.ascent + 1));
        }
    } else if (IsFocus()) {
        SetHighColor(keyboard_navigation_color());
        FillRect(BRect(0, layout.thumbTop, right, layout.thumbTop));
    }

    // The bar: a groove, shaded above and to the left, lit below and to the right.
    BRect bar(0, layout.barTop, right, layout.barBottom);
    SetHighColor(kBarFill);
    FillRect(bar);
    SetHighColor(kBarShade);
    StrokeLine(BPoint(bar.left, bar.top), BPoint(bar.right, bar.top));
    StrokeLine(BPoint(bar.left, bar.top), BPoint(bar.left, bar.bottom));
    SetHighColor(kWhite);
    StrokeLine(BPoint(bar.left + 1, bar.bottom), BPoint(bar.right, bar.bottom));
    StrokeLine(BPoint(bar.right, bar.top + 1), BPoint(bar.right, bar.bottom));

    // Hash marks beside the bar, etched: a dark line with a light one to its right.
    if (hashMarkCount_ > 0 && hashMarks_ != B_HASH_MARKS_NONE) {
        // Spread over the span of the thumb's centre, so that a mark lines up with the thumb at
        // that share of the range. Five marks on a width of 216 stand at 8, 58, 108, 158 and 208;
        // a single one stands at the left end, which also avoids dividing by zero.
        float span = right - 2 * kThumbHalf;
        for (int32 i = 0; i < hashMarkCount_; i++) {
            float x = kThumbHalf
                + (hashMarkCount_ > 1 ? std::floor(span * i / (hashMarkCount_ - 1) + 0.5f) : 0);
            auto mark = [&](float top, float bottom) {
                SetHighColor(kMark);
                StrokeLine(BPoint(x, top), BPoint(x, bottom));
                SetHighColor(kWhite);
                StrokeLine(BPoint(x + 1, top), BPoint(x + 1, bottom));
            };
            // The places are bits, so both rows are drawn when both are set.
            if (hashMarks_ & B_HASH_MARKS_TOP)
                mark(layout.thumbTop, layout.barTop - 2);
            if (hashMarks_ & B_HASH_MARKS_BOTTOM)
                mark(layout.barBottom + 2, layout.thumbBottom);
        }
    }

    // The block thumb: a raised block with a groove down its middle.
    // FIXME: the triangle thumb is drawn as a block too.
    BRect thumb = ThumbFrame();
    SetHighColor(ViewColor());
    FillRect(thumb);
    SetHighColor(kThumbOutline);
    StrokeRect(thumb);
    SetHighColor(kWhite);
    StrokeLine(BPoint(thumb.left + 1, thumb.top + 1), BPoint(thumb.right - 1, thumb.top + 1));
    StrokeLine(BPoint(thumb.left + 1, thumb.top + 1), BPoint(thumb.left + 1, thumb.bottom - 1));
    // Starts one pixel further in than the white lines, which keep the corners where the two meet.
    SetHighColor(kThumbShadow);
    StrokeLine(BPoint(thumb.left + 2, thumb.bottom - 1), BPoint(thumb.right - 1, thumb.bottom - 1));
    StrokeLine(BPoint(thumb.right - 1, thumb.top + 2), BPoint(thumb.right - 1, thumb.bottom - 1));
    float centre = thumb.left + kThumbHalf;
    SetHighColor(kMark);
    StrokeLine(BPoint(centre, thumb.top + 4), BPoint(centre, thumb.bottom - 4));
    SetHighColor(kWhite);
    StrokeLine(BPoint(centre + 1, thumb.top + 4), BPoint(centre + 1, thumb.bottom - 4));

    // The limit labels under the ends of the bar.
    SetHighColor(IsEnabled() ? kText : kDisabledText);
    float baseline = layout.limitTop + layout.ascent;
    if (!minLabel_.empty())
        DrawString(minLabel_.c_str(), BPoint(0, baseline));
    if (!maxLabel_.empty()) {
        float width = std::ceil(StringWidth(maxLabel_.c_str()));
        // Ends at the last column: with `right` at 216 and a width of 40, the text starts at 177
        // and fills up to 216.
        DrawString(maxLabel_.c_str(), BPoint(right + 1 - width, baseline));
    }
}

void BSlider::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    Layout layout = ComputeLayout();
    // Only the thumb's rows react; a press on the label or on the limit labels starts no drag.
    if (where.y < layout.thumbTop || where.y > layout.thumbBottom)
        return;
    BRect thumb = ThumbFrame();
    // On the thumb it keeps its place under the pointer; elsewhere it jumps there first.
    grabOffset_ = where.x >= thumb.left && where.x <= thumb.right
        ? where.x - ThumbCentre(Value())
        : 0;
    tracking_ = true;
    // With the thumb's centre at 58, a press at 61 gives an offset of 3, and taking it off again
    // leads back to 58, so the thumb does not jump under the pointer.
    SetValue(ValueForPoint(BPoint(where.x - grabOffset_, where.y)));
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
    // The height of the pointer is not checked here, so a drag goes on when it strays off the
    // thumb's rows.
    if (tracking_)
        SetValue(ValueForPoint(BPoint(where.x - grabOffset_, where.y)));
}

void BSlider::MouseUp(BPoint where)
{
    if (!tracking_)
        return;
    tracking_ = false;
    SetValue(ValueForPoint(BPoint(where.x - grabOffset_, where.y)));
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
    // Keys of more than one byte and keys for a disabled slider go to BControl, as do those the
    // switch does not know.
    if (!IsEnabled() || numBytes != 1) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // In 64 bits, so that a step past either end of the 32-bit range cannot wrap around.
    int64 value = Value();
    switch (bytes[0]) {
    case B_LEFT_ARROW:
    case B_DOWN_ARROW:
        value -= keyIncrement_;
        break;
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
        value += keyIncrement_;
        break;
    case B_HOME:
        value = minimum_;
        break;
    case B_END:
        value = maximum_;
        break;
    default:
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // Clamped before it is narrowed to 32 bits: 95 plus an increment of 10 gives 105, which
    // becomes 100 when that is the maximum.
    SetValue(static_cast<int32>(std::clamp<int64>(value, minimum_, maximum_)));
}
