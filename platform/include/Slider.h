// A slider: a horizontal bar with a thumb that sets a value within a range, a label above
// it, optional hash marks and labels at both ends below it.
//
// Its layout, top to bottom: the label's line, the thumb (with the bar through its middle and
// the hash marks beside the bar), the limit labels' line. Room for the limit labels is kept
// whether or not they are set yet, since a slider is commonly resized to its preferred size
// before they are.
#pragma once

#include <Control.h>

enum thumb_style : int32 {
    B_BLOCK_THUMB = 0,
    B_TRIANGLE_THUMB = 1,
};

enum hash_mark_location : int32 {
    B_HASH_MARKS_NONE = 0,
    B_HASH_MARKS_TOP = 1,
    B_HASH_MARKS_LEFT = 1,
    B_HASH_MARKS_BOTTOM = 2,
    B_HASH_MARKS_RIGHT = 2,
    B_HASH_MARKS_BOTH = 3,
};

class BSlider : public BControl {
public:
    // A range whose maximum lies below its minimum is taken as the one value `minValue`.
    BSlider(BRect frame, const char* name, const char* label, BMessage* message,
        int32 minValue, int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);

    // The value is kept within the range: below it gives the minimum, above it the maximum.
    void SetValue(int32 value) override;
    void GetLimits(int32* minimum, int32* maximum) const;

    void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const;
    const char* MaxLimitLabel() const;

    // The number of hash marks, spread evenly from the minimum's place to the maximum's.
    void SetHashMarkCount(int32 count);
    int32 HashMarkCount() const { return hashMarkCount_; }
    void SetHashMarks(hash_mark_location where);
    hash_mark_location HashMarks() const { return hashMarks_; }

    void SetStyle(thumb_style style);
    thumb_style Style() const { return style_; }

    // How far an arrow key moves the value.
    void SetKeyIncrementValue(int32 increment);
    int32 KeyIncrementValue() const { return keyIncrement_; }

    // Where the parts lie, in the slider's coordinates.
    BRect BarFrame() const;
    BRect ThumbFrame() const;
    BRect HashMarksFrame() const;
    // The value whose thumb position is nearest to the point, within the range.
    int32 ValueForPoint(BPoint point) const;

    // As wide as the slider is, or as its texts need if that is more; as high as its layout
    // with the font's real metrics.
    void GetPreferredSize(float* width, float* height) override;

    void Draw(BRect updateRect) override;
    // A press on the thumb drags it; a press elsewhere on the bar first moves it there.
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    // Left and down arrows lower the value, right and up raise it; Home and End go to the
    // ends.
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    struct Layout {
        float textHeight;
        float ascent;
        float thumbTop;
        float thumbBottom;
        float barTop;
        float barBottom;
        float limitTop;
        float height;
    };
    Layout ComputeLayout() const;
    float ThumbCentre(int32 value) const;

    int32 minimum_;
    int32 maximum_;
    thumb_style style_;
    std::string minLabel_;
    std::string maxLabel_;
    bool hasLimitLabels_;
    int32 hashMarkCount_;
    hash_mark_location hashMarks_;
    int32 keyIncrement_;
    bool tracking_;
    float grabOffset_;
};
