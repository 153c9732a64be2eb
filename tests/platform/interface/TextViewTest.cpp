// The text view: its lines, the mapping between points and offsets, selecting with the
// pointer and copying to the clipboard.
#include "InterfaceTestSupport.h"

#include <Clipboard.h>
#include <TextView.h>

using namespace interface_test;

namespace {

// Cuts the text at the offsets where the view says its lines start, so a line break stays with the
// line it ends: "a\n\nb" gives "a\n", "\n" and "b". The last line ends where the line after it
// would start, so OffsetAt(CountLines()) has to answer with the length of the text.
std::vector<std::string> Lines(const BTextView& view)
{
    std::vector<std::string> lines;
    std::string text = view.Text();
    for (int32 i = 0; i < view.CountLines(); i++)
        lines.push_back(text.substr(view.OffsetAt(i), view.OffsetAt(i + 1) - view.OffsetAt(i)));
    return lines;
}

// The view belongs to the caller, who deletes it; it is never put into a window. The frame starts
// at the origin and so can serve as the text rectangle too, which makes `width` the width that
// lines wrap at.
BTextView* MakeView(const char* text, float width, bool wrap = true)
{
    BRect frame(0, 0, width, 99);
    BTextView* view = new BTextView(frame, "text", frame, B_FOLLOW_NONE, B_WILL_DRAW);
    view->SetText(text);
    view->SetWordWrap(wrap);
    return view;
}

// Gives an empty string both for an empty text and when there is no text/plain entry. The bytes
// found belong to the clipboard's message, so they are copied before the lock is let go.
std::string Clipboard()
{
    be_clipboard->Lock();
    const void* data = nullptr;
    ssize_t size = 0;
    std::string text;
    if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, 0, &data, &size) == B_OK)
        text.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    be_clipboard->Unlock();
    return text;
}

// Clears first, so that the new text is the entry at index 0, where Clipboard() looks. The length
// leaves out the terminating zero, so the same string is read back.
void SetClipboard(const char* text)
{
    be_clipboard->Lock();
    be_clipboard->Clear();
    be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, static_cast<ssize_t>(strlen(text)));
    be_clipboard->Unlock();
}

TEST(TextLayoutTest, LinesBreakAtLineBreaksAndBeforeTheWordThatWouldCrossTheEdge)
{
    // Widths are measured with the font in use, not written as numbers, so the cases hold for
    // whatever font is loaded. "one two" just fits into this width; one pixel less pushes "two"
    // onto the next line.
    float upToTwo = be_plain_font->StringWidth("one two");
    ASSERT_GT(upToTwo, 0) << platform::FontError();
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // The blank after a word never forces a break: "one two " stays one line at a width measured
    // without it. A break at the end of the text opens an empty last line, and an empty text still
    // counts as one line.
    const Case cases[] = {
        { "one two three", upToTwo, true, { "one two ", "three" } },
        { "one two three", upToTwo - 1, true, { "one ", "two ", "three" } },
        { "one two   three", upToTwo, true, { "one two   ", "three" } }, // blanks hang
        { "one two three", upToTwo, false, { "one two three" } },
        { "a\n\nb", 200, true, { "a\n", "\n", "b" } },
        { "ends in a break\n", 200, true, { "ends in a break\n", "" } },
        { "", 200, true, { "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BTextView* view = MakeView(c.text, c.width, c.wrap);
        EXPECT_EQ(Lines(*view), c.lines);
        delete view;
    }
}

TEST(TextLayoutTest, AWordWiderThanTheLineIsCutBetweenCharacters)
{
    // The second word mixes one-byte and two-byte characters, so a cut that counts bytes would
    // sooner or later fall inside an é.
    for (const char* word : { "abcdefghijklmnop", "\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9" }) {
        SCOPED_TRACE(word);
        float width = be_plain_font->StringWidth("abc");
        BTextView* view = MakeView(word, width);
        std::vector<std::string> lines = Lines(*view);
        // Without several lines there would be no cuts for the loop below to examine.
        EXPECT_GT(lines.size(), 2u);
        std::string joined;
        for (const std::string& line : lines) {
            ASSERT_FALSE(line.empty());
            // In UTF-8 a byte of the form 10xxxxxx continues a character, so a line that starts
            // with one was cut in the middle of that character.
            EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xc0, 0x80u) << "cut inside a character";
            EXPECT_LE(be_plain_font->StringWidth(line.c_str()), width);
            joined += line;
        }
        // Nothing may be lost or doubled where the word was cut.
        EXPECT_EQ(joined, word);
        delete view;
    }
    // Narrower than any character: one character a line, never none.
    BTextView* view = MakeView("abc", 0);
    EXPECT_EQ(Lines(*view), (std::vector<std::string> { "a", "b", "c" }));
    delete view;
}

TEST(TextLayoutTest, PointsAndOffsetsMapOntoEachOther)
{
    BTextView* view = MakeView("first line\nsecond \xc3\xa9l\xc3\xa9ment", 300);
    float height = 0;
    // The end of the text is an offset like the others: the byte there is the terminating zero, so
    // it is not skipped and has to map back as well.
    for (int32 offset = 0; offset <= view->TextLength(); offset++) {
        // A continuation byte is not the start of a character, so no point on the screen leads
        // back to its offset.
        if ((static_cast<unsigned char>(view->Text()[offset]) & 0xc0) == 0x80)
            continue;
        BPoint point = view->PointAt(offset, &height);
        // Half a line down the point is well inside its line; at the top edge it would sit on the
        // border to the line above.
        EXPECT_EQ(view->OffsetAt(BPoint(point.x, point.y + height / 2)), offset);
    }
    // "first line" takes offsets 0 to 9 and its break 10, so 11 is the first character of the
    // second line, one line height down.
    EXPECT_EQ(view->PointAt(11).y, view->LineHeight()) << "the second line";
    EXPECT_EQ(view->OffsetAt(BPoint(-5, -5)), 0);
    EXPECT_EQ(view->OffsetAt(BPoint(500, 2)), 10) << "past a line's end: its end";
    EXPECT_EQ(view->OffsetAt(BPoint(5, 1000)), view->TextLength()) << "below the text";

    // Selections stay within the text and on character boundaries.
    view->Select(-5, 1000);
    int32 start, end;
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, view->TextLength());
    // The é's stand at 18 to 19 and 21 to 22. Each end moves back to the start of its character,
    // 19 to 18 and 22 to 21, and the smaller becomes the start.
    view->Select(22, 19); // both ends inside the two bytes of an é, reversed
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, 18);
    EXPECT_EQ(end, 21);
    delete view;
}

class TextSelectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        BRect frame(10, 10, 300, 60);
        BRect textRect = frame;
        // The frame is in the parent's coordinates but the text rectangle in the view's own, so it
        // is moved to the origin and keeps its size.
        textRect.OffsetTo(B_ORIGIN);
        view_ = new BTextView(frame, "credits", textRect, B_FOLLOW_ALL, B_WILL_DRAW);
        view_->SetText("The first line of credits\nand a second one\nand a third one");
        view_->MakeEditable(false);
        window_.Add(view_);
        // A known text, so that a test can tell a clipboard left alone from one that was written.
        SetClipboard("before");
    }

    // A point in the view's coordinates that hits the character at `offset`: one pixel in from its
    // left edge and half way down its line. The middle is that of the line's height, not of the
    // character.
    BPoint Middle(int32 offset)
    {
        float height;
        BPoint point = view_->PointAt(offset, &height);
        return BPoint(point.x + 1, point.y + height / 2);
    }

    TestWindow window_;
    BTextView* view_ = nullptr;
};

TEST_F(TextSelectionTest, ADragSelectsAndControlCCopies)
{
    // Across the first line and beyond its end.
    window_.Drag(view_, Middle(0), BPoint(280, Middle(0).y));
    int32 start, end;
    view_->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    // The first line has 25 characters, so the selection stops before the break at 25 even though
    // the pointer went on to the right.
    EXPECT_EQ(end, 25);
    EXPECT_EQ(window_->CurrentFocus(), view_) << "the press made it the focus";
    window_.Key('c', B_CONTROL_KEY);
    EXPECT_EQ(Clipboard(), "The first line of credits");

    // Backwards, from the middle of the third line into the first, with Alt as on BeOS.
    int32 third = view_->OffsetAt(2);
    window_.Drag(view_, Middle(third + 6), Middle(4));
    window_.Key('c', B_COMMAND_KEY);
    EXPECT_EQ(Clipboard(), "first line of credits\nand a second one\nand a ");

    // The highlight is drawn behind the selection, not beyond it.
    window_.Draw();
    // Pixels are read in window coordinates, so the view's points are converted. One point lies on
    // the second line, which is wholly selected; the other at offset 53, past the selection's end
    // at 49.
    BPoint inside = view_->ConvertToWindow(Middle(view_->OffsetAt(1) + 3));
    BPoint after = view_->ConvertToWindow(BPoint(Middle(third + 10).x, Middle(third + 10).y));
    EXPECT_NE(window_.Pixel(inside.x + 1, inside.y - 5), Packed(view_->ViewColor()));
    EXPECT_EQ(window_.Pixel(after.x, after.y - 5), Packed(view_->ViewColor()));

    window_.Key('a', B_CONTROL_KEY);
    window_.Key('c', B_CONTROL_KEY);
    EXPECT_EQ(Clipboard(), view_->Text());
}

TEST_F(TextSelectionTest, NothingToCopyLeavesTheClipboardAndTypingChangesNothing)
{
    window_.Click(view_, Middle(3));
    window_.Key('c', B_CONTROL_KEY);
    EXPECT_EQ(Clipboard(), "before") << "an empty selection copies nothing";
    // The click above made the view the focus, so these keys do reach it; the text stays because
    // the view is not editable.
    window_.Key('x');
    window_.Key(B_BACKSPACE);
    EXPECT_STREQ(view_->Text(), "The first line of credits\nand a second one\nand a third one");

    window_->Lock();
    view_->MakeSelectable(false);
    window_->Unlock();
    window_.Drag(view_, Middle(0), Middle(10));
    window_.Key('a', B_CONTROL_KEY);
    int32 start, end;
    view_->GetSelection(&start, &end);
    // Where the empty selection sits does not matter, only that neither the drag nor Ctrl+A has
    // widened it.
    EXPECT_EQ(start, end);
    window_.Key('c', B_CONTROL_KEY);
    EXPECT_EQ(Clipboard(), "before");
}

} // namespace
