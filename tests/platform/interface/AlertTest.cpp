// The alert's window without a display: its text broken into lines, the places of its parts,
// the answer that keys and clicks give, and what it draws into its backing store.
#include "AlertWindow.h"
#include "InterfaceTestSupport.h"

#include <platform/SystemColors.h>


using namespace interface_test;
using platform::AlertLayout;
using platform::AlertWindow;

namespace {

// The break in the middle counts as two: \n ends the first line, and \r\n together ends an empty
// second one, which makes three lines in all.
const char* const kInstallText
    = "Hi! I'm a Blanket screen saver module and usually live in\n\r\n"
      "'/boot/home/config/add-ons/Screen Savers'.";

// Shared edges count as inside, since a BRect's right and bottom coordinates still belong to it.
bool Inside(BRect inner, BRect outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

TEST(AlertTextTest, LineBreaksOfEveryKindEndALine)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A break at the very end opens one more, empty line, so "a\n\nb\n" gives four lines; an empty
    // text still gives one.
    const Case cases[] = {
        { "", { "" } },
        { "one line", { "one line" } },
        { "a\nb", { "a", "b" } },
        { "a\r\nb", { "a", "b" } },
        { "a\rb", { "a", "b" } },
        { "a\n\nb\n", { "a", "", "b", "" } },
        { kInstallText, { "Hi! I'm a Blanket screen saver module and usually live in", "",
                            "'/boot/home/config/add-ons/Screen Savers'." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The width has to hold the longest of these lines in the plain font, or wrapping would
        // add lines to those that the breaks make.
        EXPECT_EQ(platform::WrapText(c.text, *be_plain_font, 400), c.lines);
    }
}

TEST(AlertTextTest, LongLinesWrapAtBlanksAndLongWordsAreCutWithinTheWidth)
{
    const BFont& font = *be_plain_font;
    // Without a usable font the widths would be 0 and nothing would wrap, so the test stops here
    // with a plain reason.
    ASSERT_GT(font.StringWidth("m"), 0) << "no font here";
    const float width = 120;
    struct Case {
        const char* what;
        std::string text;
        const char* joiner; // what joins the lines back into the text
    };
    // Wrapping at a blank drops that blank, so the words are joined again with one; a word cut in
    // the middle loses nothing and is joined with nothing. The last text holds only two-byte
    // letters and no blanks, so a cut made by counting bytes could split one.
    const Case cases[] = {
        { "words", "the quick brown fox jumps over the lazy dog and runs far away", " " },
        { "one long word", "/boot/home/config/add-ons/Screen/Savers/Whirlpane/again", "" },
        { "UTF-8 kept whole", "äöüäöüäöüäöüäöüäöüäöüäöüäöüäöüäöüäöüäöü", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = platform::WrapText(c.text, font, width);
        EXPECT_GT(lines.size(), 1u);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(font.StringWidth(line.c_str()), width) << line;
            EXPECT_FALSE(line.empty());
            // No line starts inside a UTF-8 sequence.
            EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xc0, 0x80) << line;
            // The joiner goes between lines only: `joined` is empty just before the first line, as
            // long as no line is empty, which is checked above.
            joined += (joined.empty() ? "" : c.joiner) + line;
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST(AlertLayoutTest, PartsLieInsideTheWindowAndButtonsInARowEndingWithTheDefault)
{
    ASSERT_GT(be_plain_font->StringWidth("m"), 0) << "no font here";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> labels;
        button_width width;
        alert_type type;
    };
    // Without a blank this text can only be cut, and it makes a tall block of lines that the
    // window has to grow around.
    const std::string longText(600, 'x');
    const Case cases[] = {
        { "install", kInstallText, { "Oh", "Go there" }, B_WIDTH_AS_USUAL, B_INFO_ALERT },
        { "about", "Whirlpane V1.0\nby its makers", { "Oh" }, B_WIDTH_AS_USUAL, B_INFO_ALERT },
        { "three, no icon", "Short.", { "Cancel", "Don't save", "Save" }, B_WIDTH_FROM_LABEL,
            B_EMPTY_ALERT },
        { "long labels", "Short.",
            { "A very long first label", "Another rather long label", "And a third one" },
            B_WIDTH_FROM_WIDEST, B_STOP_ALERT },
        { "long text", longText, { "OK" }, B_WIDTH_AS_USUAL, B_WARNING_ALERT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlertLayout layout = platform::LayOutAlert(c.text, c.labels, c.width, c.type);
        // The loop below indexes the buttons, and back() needs at least one, so a wrong count ends
        // the test here.
        ASSERT_EQ(layout.buttons.size(), c.labels.size());
        EXPECT_TRUE(Inside(layout.text, layout.window));
        // BRect::Height() is bottom minus top, one less than the rows covered: three lines of 14
        // cover 42 rows and give a Height() of 41.
        EXPECT_FLOAT_EQ(layout.text.Height() + 1,
            layout.lineHeight * static_cast<float>(layout.lines.size()));
        EXPECT_EQ(layout.icon.IsValid(), c.type != B_EMPTY_ALERT);
        if (layout.icon.IsValid()) {
            EXPECT_TRUE(Inside(layout.icon, layout.window));
            EXPECT_LT(layout.icon.right, layout.text.left);
        }
        for (size_t i = 0; i < layout.buttons.size(); i++) {
            const BRect& button = layout.buttons[i];
            EXPECT_TRUE(Inside(button, layout.window)) << i;
            EXPECT_GT(button.top, layout.text.bottom) << i;
            EXPECT_GT(button.top, layout.icon.bottom) << i;
            if (i > 0) {
                EXPECT_GT(button.left, layout.buttons[i - 1].right) << i;
            }
        }
        // The default button sits in the bottom right corner, as far from both edges.
        const BRect& last = layout.buttons.back();
        EXPECT_FLOAT_EQ(layout.window.right - last.right, layout.window.bottom - last.bottom);
        EXPECT_LT(layout.window.right - last.right, 10);
    }
}

TEST(AlertLayoutTest, ButtonWidthsFollowTheStyle)
{
    ASSERT_GT(be_plain_font->StringWidth("m"), 0) << "no font here";
    // Two short labels of different widths and one too long for the usual width, so that each
    // style gives a different pattern of widths.
    const std::vector<std::string> labels = { "Oh", "Go there", "A much longer label" };
    auto widths = [&](button_width style) {
        std::vector<float> result;
        for (const BRect& button : platform::LayOutAlert("Text", labels, style, B_INFO_ALERT).buttons)
            result.push_back(button.Width());
        return result;
    };
    std::vector<float> usual = widths(B_WIDTH_AS_USUAL);
    std::vector<float> label = widths(B_WIDTH_FROM_LABEL);
    std::vector<float> widest = widths(B_WIDTH_FROM_WIDEST);
    // Short labels get the usual width, which a long one exceeds.
    EXPECT_EQ(usual[0], usual[1]);
    EXPECT_GT(usual[2], usual[1]);
    // From the label: each as wide as its own label needs.
    EXPECT_LT(label[0], label[1]);
    EXPECT_LT(label[0], usual[0]);
    // The usual width is only a lower bound: a label that exceeds it gets the same width under
    // both styles.
    EXPECT_EQ(label[2], usual[2]);
    // From the widest: all alike.
    EXPECT_EQ(widest, std::vector<float>(3, usual[2]));
}

// An alert window that is never shown, with input handed to it as the UI thread hands it.
class Alert {
public:
    explicit Alert(std::vector<std::string> labels)
        : window_(new AlertWindow("Alert", "Text of the alert", labels, B_WIDTH_AS_USUAL,
            B_INFO_ALERT))
    {
    }
    // The window is asked to quit, not deleted, because a BWindow deletes itself when it quits. A
    // copy of this object would send a second request to a window that may be gone, hence no
    // copying.
    ~Alert() { window_->PostMessage(B_QUIT_REQUESTED); }
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    AlertWindow* operator->() { return window_; }

    // Only the key going down is sent, so an answer expected after it must not depend on a key-up.
    void Key(char byte, uint32 modifiers = 0)
    {
        platform::InputEvent event;
        event.kind = platform::InputEvent::kKeyDown;
        event.bytes = std::string(1, byte);
        event.modifiers = modifiers;
        platform::DeliverInput(window_, event);
    }
    // `where` is in the coordinates of the given button, which serves as the origin and need not
    // be hit: a negative x lies to the left of it.
    void Mouse(platform::InputEvent::Kind kind, int32 button, BPoint where = BPoint(5, 5))
    {
        platform::InputEvent event;
        event.kind = kind;
        event.where = window_->ButtonAt(button)->ConvertToWindow(where);
        // The mask tells what is held after the event, so it is 0 on release, while a move counts
        // as a drag with the primary button down.
        event.buttons = kind == platform::InputEvent::kMouseUp ? 0u : uint32(B_PRIMARY_MOUSE_BUTTON);
        platform::DeliverInput(window_, event);
    }
    void Click(int32 button)
    {
        Mouse(platform::InputEvent::kMouseDown, button);
        Mouse(platform::InputEvent::kMouseUp, button);
    }

private:
    AlertWindow* window_;
};

// `buttons` counts from the end of the label list, and `answer` is an index among the buttons
// actually shown, not in the full list.
struct Keys {
    const char* what;
    int buttons;
    std::vector<std::pair<char, uint32>> keys;
    int32 answer;
};

TEST(AlertInputTest, ReturnTakesTheFocusedButtonFirstTheDefaultAndEscapeTheFirst)
{
    const std::vector<std::string> three = { "Cancel", "Later", "Go" };
    // The focus starts on the last button, index 2. Tab steps forward and wraps, 2 to 0 to 1; the
    // arrows in the longer row go 2, 1, 0 and back to 1, where Space takes that button.
    const Keys cases[] = {
        { "Return", 3, { { B_ENTER, 0 } }, 2 },
        { "Space", 3, { { B_SPACE, 0 } }, 2 },
        { "Escape", 3, { { B_ESCAPE, 0 } }, 0 },
        { "Tab wraps to the first", 3, { { B_TAB, 0 }, { B_ENTER, 0 } }, 0 },
        { "Tab twice", 3, { { B_TAB, 0 }, { B_TAB, 0 }, { B_ENTER, 0 } }, 1 },
        { "Shift-Tab goes back", 3, { { B_TAB, B_SHIFT_KEY }, { B_ENTER, 0 } }, 1 },
        { "arrows", 3, { { B_LEFT_ARROW, 0 }, { B_LEFT_ARROW, 0 }, { B_RIGHT_ARROW, 0 },
                           { B_SPACE, 0 } }, 1 },
        { "Escape wherever the focus is", 3, { { B_TAB, B_SHIFT_KEY }, { B_ESCAPE, 0 } }, 0 },
        { "other keys do nothing", 3, { { 'x', 0 }, { B_DELETE, 0 }, { B_ENTER, 0 } }, 2 },
        { "the first answer holds", 3, { { B_ENTER, 0 }, { B_ESCAPE, 0 } }, 2 },
        { "one button: Return", 1, { { B_ENTER, 0 } }, 0 },
        { "one button: Tab stays", 1, { { B_TAB, 0 }, { B_RIGHT_ARROW, 0 }, { B_ENTER, 0 } }, 0 },
    };
    for (const Keys& c : cases) {
        SCOPED_TRACE(c.what);
        // Taking labels from the end keeps "Go" as the default in every row; with one button it is
        // also the first, so both Return and Escape would mean index 0. A fresh alert for each row
        // keeps focus and answer from carrying over.
        Alert alert(std::vector<std::string>(three.end() - c.buttons, three.end()));
        // -1 stands for no answer yet, apart from the button indices, which start at 0.
        EXPECT_EQ(alert->Answer(), -1);
        for (auto [key, modifiers] : c.keys)
            alert.Key(key, modifiers);
        EXPECT_EQ(alert->Answer(), c.answer);
    }
}

TEST(AlertInputTest, AClickChoosesTheButtonReleasedOver)
{
    Alert alert({ "Oh", "Maybe", "Go there" });
    alert.Click(1);
    EXPECT_EQ(alert->Answer(), 1);

    // Pressed on one button and let go over another, or off the button: no answer.
    Alert changed({ "Oh", "Maybe", "Go there" });
    changed.Mouse(platform::InputEvent::kMouseDown, 2);
    changed.Mouse(platform::InputEvent::kMouseMoved, 0);
    changed.Mouse(platform::InputEvent::kMouseUp, 0);
    changed.Mouse(platform::InputEvent::kMouseDown, 1);
    changed.Mouse(platform::InputEvent::kMouseUp, 1, BPoint(-20, 5));
    // The first answer holds, so one check after both broken-off clicks covers them both: an
    // answer given by either would still be here.
    EXPECT_EQ(changed->Answer(), -1);
    // A full click still works afterwards, so the broken-off presses have left no button stuck.
    changed.Click(0);
    EXPECT_EQ(changed->Answer(), 0);
}

// Counts the pixels of `rect` of the window's backing store that `match` takes.
template <typename Match>
int CountPixels(AlertWindow* window, BRect rect, Match match)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Everything is redrawn before the pixels are read, so a change made by input since the last
    // call, such as a moved focus, is in them. The window stays locked while its views draw.
    window->Lock();
    window->Invalidate();
    window->UpdateIfNeeded();
    window->Unlock();
    platform::ReadWindowPixels(window, &pixels, &width, &height);
    int count = 0;
    // Both loops include the right and bottom edges, as BRect does: 10 to 12 is three columns.
    // They stop at the size of the backing store, but a rect must not start at negative
    // coordinates.
    for (int y = static_cast<int>(rect.top); y <= rect.bottom && y < height; y++) {
        for (int x = static_cast<int>(rect.left); x <= rect.right && x < width; x++)
            count += match(pixels[static_cast<size_t>(y) * width + x]);
    }
    return count;
}

TEST(AlertDrawingTest, TheTextIsDrawnLineByLineAndTheFocusMarkFollowsTab)
{
    ASSERT_GT(be_plain_font->StringWidth("m"), 0) << "no font here";
    AlertWindow* shown = new AlertWindow("Whirlpane", kInstallText, { "Oh", "Go there" },
        B_WIDTH_AS_USUAL, B_INFO_ALERT);
    const AlertLayout& layout = shown->Layout();
    // The bands below are picked by line number and rely on the empty line being number 1.
    ASSERT_EQ(layout.lines.size(), 3u);
    // Dark ink in the first and last line's band, none in the empty one between (but for
    // the tails of letters above it).
    auto ink = [](uint32_t pixel) { return (pixel & 0xff) < 96; };
    auto band = [&](int line, float trim) {
        float top = layout.text.top + layout.lineHeight * static_cast<float>(line);
        return BRect(layout.text.left, top + trim, layout.text.right,
            top + layout.lineHeight - 1 - trim);
    };
    EXPECT_GT(CountPixels(shown, band(0, 0), ink), 200);
    EXPECT_EQ(CountPixels(shown, band(1, 3), ink), 0);
    EXPECT_GT(CountPixels(shown, band(2, 0), ink), 150);
    // Panel grey beside the text, and the buttons' faces in the highlight.
    auto is = [](rgb_color color) {
        // The colour is captured by value, because the returned matcher outlives the call whose
        // parameter it is.
        return [color](uint32_t pixel) { return pixel == Packed(color); };
    };
    BRect beside(layout.text.right + 1, 0, layout.window.right, layout.text.bottom);
    // Every pixel of the strip has to match, so the count must equal its area, with 1 added to
    // each side for the inclusive edges.
    EXPECT_EQ(CountPixels(shown, beside, is(ui_color(B_PANEL_BACKGROUND_COLOR))),
        (beside.Width() + 1) * (beside.Height() + 1));
    for (const BRect& button : layout.buttons) {
        // The limit amounts to ten full rows of the button's width, which leaves room for the
        // label and the edges in other colours.
        EXPECT_GT(CountPixels(shown, button, is(platform::SystemColorMap()[250])),
            button.Width() * 10) << button.left;
    }

    // The focus mark: under the default button's label first, then under the first one's.
    auto mark = is(keyboard_navigation_color());
    EXPECT_GT(CountPixels(shown, layout.buttons[1], mark), 10);
    EXPECT_EQ(CountPixels(shown, layout.buttons[0], mark), 0);
    platform::InputEvent tab;
    tab.kind = platform::InputEvent::kKeyDown;
    tab.bytes = std::string(1, B_TAB);
    // With two buttons and the focus on the last, Tab wraps to the first. Nothing is drawn by the
    // test here; the next CountPixels does that before it looks.
    platform::DeliverInput(shown, tab);
    EXPECT_EQ(CountPixels(shown, layout.buttons[1], mark), 0);
    EXPECT_GT(CountPixels(shown, layout.buttons[0], mark), 10);
    // `shown` must not be used after this, since the window deletes itself once it handles the
    // message.
    shown->PostMessage(B_QUIT_REQUESTED);
}

} // namespace
