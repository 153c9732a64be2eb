// The slider: its value within the range, its size from the font, where it draws its parts,
// and how it follows the pointer and the keys.
#include "InterfaceTestSupport.h"

#include <Slider.h>

#include <algorithm>
#include <climits>

using namespace interface_test;

namespace {

const uint32_t kPanel = Packed(ui_color(B_PANEL_BACKGROUND_COLOR));

// A slider as the settings panel has them: 292 wide, 0..10 unless told otherwise.
class SliderTest : public testing::Test {
protected:
    BSlider* Make(int32 minimum = 0, int32 maximum = 10, const char* label = "cycle speed: ",
        BRect frame = BRect(7, 10, 299, 50))
    {
        BSlider* slider = new BSlider(frame, nullptr, label, nullptr, minimum, maximum);
        window_->Lock();
        slider->ResizeToPreferred();
        slider->SetLimitLabels("slow", "fast");
        slider->SetHashMarkCount(static_cast<int32>(std::min<int64>(int64(maximum) - minimum + 1, 11)));
        slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
        window_->AddChild(slider);
        window_->Unlock();
        return slider;
    }

    // The thumb's centre at a value, in the slider's coordinates.
    BPoint ThumbCentreAt(BSlider* slider, int32 value)
    {
        int32 kept = slider->Value();
        slider->SetValue(value);
        BRect thumb = slider->ThumbFrame();
        slider->SetValue(kept);
        return BPoint((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    }

    TestWindow window_ { BRect(0, 0, 319, 199) };
};

TEST_F(SliderTest, KeepsItsValueWithinTheRange)
{
    struct Case {
        int32 minimum, maximum, set, expected;
    };
    const Case cases[] = {
        { 0, 10, 50, 10 },
        { 0, 10, -3, 0 },
        { 0, 10, 7, 7 },
        { 1, 9, 0, 1 },
        { 1, 9, 9, 9 },
        { 5, 2, 3, 5 }, // a maximum below the minimum leaves the minimum alone
        { INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN },
    };
    for (const Case& c : cases) {
        BSlider slider(BRect(0, 0, 99, 39), nullptr, nullptr, nullptr, c.minimum, c.maximum);
        EXPECT_EQ(slider.Value(), c.minimum) << "a new slider starts at its minimum";
        slider.SetValue(c.set);
        EXPECT_EQ(slider.Value(), c.expected) << c.minimum << ".." << c.maximum << " set " << c.set;
    }
}

TEST_F(SliderTest, PreferredSizeKeepsTheWidthAndMakesRoomForEveryText)
{
    BSlider* slider = Make();
    BRect frame = slider->Frame();
    EXPECT_EQ(frame.left, 7);
    EXPECT_EQ(frame.top, 10);
    EXPECT_EQ(frame.right, 299) << "the width it was given";

    font_height metrics;
    be_plain_font->GetHeight(&metrics);
    float line = metrics.ascent + metrics.descent;
    ASSERT_GT(line, 0) << platform::FontError();
    BRect thumb = slider->ThumbFrame();
    EXPECT_GE(thumb.top, line) << "the label's line above the thumb";
    EXPECT_GE(frame.Height() - thumb.bottom, line) << "the limit labels' line below it";

    // Where the ink of the texts lies: the label above the thumb, the limit labels below it,
    // all inside the frame.
    window_.Draw();
    int labelBottom = -1, limitTop = 1 << 30, limitBottom = -1;
    for (int y = 0; y < window_.Height(); y++) {
        for (int x = 0; x < window_.Width(); x++) {
            uint32_t pixel = window_.Pixel(x, y);
            if ((pixel & 0xffffff) >= 0x404040 || x < 7)
                continue; // only text is this dark
            BPoint local = slider->ConvertFromWindow(BPoint(x, y));
            if (local.y < thumb.top)
                labelBottom = std::max(labelBottom, y);
            else if (local.y > thumb.bottom) {
                limitTop = std::min(limitTop, y);
                limitBottom = std::max(limitBottom, y);
            }
        }
    }
    EXPECT_GE(labelBottom, 0) << "the label is drawn";
    EXPECT_GE(limitBottom, 0) << "the limit labels are drawn";
    EXPECT_LE(limitBottom, frame.bottom);

    // A label wider than the slider widens it.
    BSlider* narrow = Make(0, 10, "a label far wider than the slider: ", BRect(0, 120, 60, 160));
    EXPECT_GE(narrow->Frame().Width() + 1, be_plain_font->StringWidth(narrow->Label()));
    EXPECT_EQ(narrow->Frame().Height(), frame.Height());
}

TEST_F(SliderTest, ThumbAndHashMarksLieWhereTheValuesAre)
{
    BSlider* slider = Make(1, 9);
    for (int32 value = 1; value <= 9; value++)
        EXPECT_EQ(slider->ValueForPoint(ThumbCentreAt(slider, value)), value);

    for (int32 value : { 1, 4, 9 }) {
        SCOPED_TRACE(value);
        slider->SetValue(value);
        BRect thumb = slider->ThumbFrame();
        // The thumb's top row: only the thumb draws there.
        window_.Draw();
        BPoint row = slider->ConvertToWindow(BPoint(0, thumb.top));
        int first = -1, last = -1;
        for (int x = 0; x < window_.Width(); x++) {
            if (window_.Pixel(x, static_cast<int>(row.y)) != kPanel) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        BPoint left = slider->ConvertToWindow(thumb.LeftTop());
        EXPECT_EQ(first, left.x);
        EXPECT_EQ(last, left.x + thumb.Width());

        // A mark under the bar at every other value's place, none between two places.
        float markRow = thumb.bottom - 1;
        for (int32 other = 1; other <= 9; other++) {
            if (other == value)
                continue;
            float x = ThumbCentreAt(slider, other).x;
            EXPECT_NE(window_.PixelAt(slider, BPoint(x, markRow)), kPanel) << "mark " << other;
            if (other < 9) {
                EXPECT_EQ(window_.PixelAt(slider, BPoint(x + 4, markRow)), kPanel);
            }
        }
    }
}

TEST_F(SliderTest, FollowsAClickOnTheBarAndADragOfTheThumb)
{
    BSlider* slider = Make();
    float barRow = slider->BarFrame().top + 2;

    window_.Click(slider, BPoint(ThumbCentreAt(slider, 7).x, barRow));
    EXPECT_EQ(slider->Value(), 7) << "a click on the bar moves the thumb there";

    // Taken off centre, the thumb keeps its place under the pointer.
    BPoint grip = ThumbCentreAt(slider, 7);
    grip.x += 3;
    window_.Press(slider, grip);
    EXPECT_EQ(slider->Value(), 7);
    window_.Move(slider, BPoint(ThumbCentreAt(slider, 9).x + 3, grip.y));
    EXPECT_EQ(slider->Value(), 9);
    window_.Move(slider, BPoint(slider->Bounds().right + 100, grip.y + 80));
    EXPECT_EQ(slider->Value(), 10) << "past the end, and off the slider: the maximum";
    window_.Move(slider, BPoint(-100, grip.y));
    EXPECT_EQ(slider->Value(), 0);
    window_.Release(slider, BPoint(ThumbCentreAt(slider, 2).x + 3, grip.y));
    EXPECT_EQ(slider->Value(), 2);
    window_.Move(slider, BPoint(ThumbCentreAt(slider, 6).x, grip.y));
    EXPECT_EQ(slider->Value(), 2) << "released: moves no longer count";

    // A press on the label does nothing.
    window_.Click(slider, BPoint(ThumbCentreAt(slider, 8).x, 2));
    EXPECT_EQ(slider->Value(), 2);
}

TEST_F(SliderTest, ArrowKeysMoveTheFocusedSliderWithinItsRange)
{
    BSlider* first = Make(0, 10);
    BSlider* second = Make(1, 9, "drawing speed: ", BRect(7, 120, 299, 160));
    second->SetValue(2);
    const struct {
        char key;
        int32 first, second;
    } steps[] = {
        { B_RIGHT_ARROW, 0, 2 }, // no focus yet: nothing moves
        { B_TAB, 0, 2 },
        { B_RIGHT_ARROW, 1, 2 },
        { B_UP_ARROW, 2, 2 },
        { B_TAB, 2, 2 },
        { B_LEFT_ARROW, 2, 1 },
        { B_DOWN_ARROW, 2, 1 }, // at the minimum already
        { B_END, 2, 9 },
        { B_RIGHT_ARROW, 2, 9 },
        { B_HOME, 2, 1 },
    };
    for (const auto& step : steps) {
        window_.Key(step.key);
        EXPECT_EQ(first->Value(), step.first);
        EXPECT_EQ(second->Value(), step.second);
    }

    // The label of the focused slider is underlined in the navigation colour.
    auto underlined = [&](BSlider* slider) {
        window_.Draw();
        for (int y = 0; y < window_.Height(); y++)
            for (int x = 0; x < window_.Width(); x++)
                if (window_.Pixel(x, y) == Packed(keyboard_navigation_color()))
                    return slider->Frame().Contains(BPoint(x, y));
        return false;
    };
    EXPECT_TRUE(underlined(second));
    window_.Key(B_TAB);
    EXPECT_TRUE(underlined(first));

    // At the very ends of the 32-bit range a step does not wrap around.
    BSlider* wide = Make(INT32_MIN, INT32_MAX, "wide: ", BRect(7, 200, 299, 240));
    wide->SetValue(INT32_MIN);
    window_->Lock();
    wide->MakeFocus();
    window_->Unlock();
    window_.Key(B_LEFT_ARROW);
    EXPECT_EQ(wide->Value(), INT32_MIN);
    wide->SetValue(INT32_MAX);
    window_.Key(B_RIGHT_ARROW);
    EXPECT_EQ(wide->Value(), INT32_MAX);
}

TEST_F(SliderTest, ADisabledSliderTakesNoInput)
{
    BSlider* slider = Make();
    slider->SetEnabled(false);
    window_.Click(slider, BPoint(ThumbCentreAt(slider, 7).x, slider->BarFrame().top + 2));
    window_.Key(B_TAB);
    window_.Key(B_RIGHT_ARROW);
    EXPECT_EQ(slider->Value(), 0);
}

} // namespace
