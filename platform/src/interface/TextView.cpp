/*
 * Lays text out in lines, draws it with its selection, and lets mouse and keyboard select and copy
 * it. The text is one UTF-8 string, and lines and selection are byte offsets into it. Relayout
 * turns text, font, rectangle and wrapping into the line table, which drawing and the conversions
 * between points and offsets then read; whatever changes one of those inputs has to run it again.
 * Mouse handling converts points to offsets and passes them to Select, which keeps the selection
 * ordered and on character boundaries.
 */
#include <TextView.h>

#include <Clipboard.h>

#include <algorithm>
#include <cmath>

namespace {

bool IsContinuation(char byte)
{
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so masking the top
    // two bits tells it from a byte that starts one.
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , textRect_(textRect)
    , editable_(true)
    , selectable_(true)
    , wordWrap_(true)
    , selectionStart_(0)
    , selectionEnd_(0)
    , anchor_(0)
    , tracking_(false)
{
    Relayout();
}

// The style runs are ignored. Null text counts as empty.
void BTextView::SetText(const char* text, const text_run_array*)
{
    text_ = text != nullptr ? text : "";
    // Old offsets could lie past the end of the new text or inside one of its characters, so
    // selection and anchor go back to the start and a drag under way ends.
    selectionStart_ = selectionEnd_ = anchor_ = 0;
    tracking_ = false;
    Relayout();
    Invalidate();
}

void BTextView::MakeEditable(bool editable)
{
    editable_ = editable;
}

void BTextView::MakeSelectable(bool selectable)
{
    selectable_ = selectable;
    if (!selectable)
        Select(0, 0);
}

void BTextView::SetWordWrap(bool wrap)
{
    if (wordWrap_ == wrap)
        return;
    wordWrap_ = wrap;
    Relayout();
    Invalidate();
}

void BTextView::SetTextRect(BRect rect)
{
    textRect_ = rect;
    Relayout();
    Invalidate();
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    // Line breaks depend on the widths of the words, so a new font needs a new layout even though
    // the text is unchanged.
    Relayout();
}

// The nearest character boundary at or before the offset, within the text.
int32 BTextView::Boundary(int32 offset) const
{
    offset = std::clamp(offset, 0, TextLength());
    // The end of the text counts as a boundary and is not examined. With a two-byte character at
    // offsets 0 and 1, offset 1 goes back to 0.
    while (offset > 0 && offset < TextLength() && IsContinuation(text_[offset]))
        offset--;
    return offset;
}

// Lines end at line breaks; with wrapping, also before the first word that would cross the
// text rectangle's right edge. Blanks after the last word of a line hang past the edge, and
// a word wider than the rectangle is cut between two characters.
void BTextView::Relayout()
{
    // Each entry holds where a line starts and where its shown text ends. The next line may start
    // later than that end, since hanging blanks and the line break lie between them. With room for
    // three equally wide characters, "ab  cd" becomes { 0, 2 } and { 4, 6 }.
    lines_.clear();
    const int32 length = TextLength();
    const float wrap = textRect_.Width();
    auto width = [&](int32 start, int32 end) {
        return StringWidth(text_.c_str() + start, end - start);
    };
    auto nextChar = [&](int32 offset) {
        offset++;
        while (offset < length && IsContinuation(text_[offset]))
            offset++;
        return offset;
    };

    int32 paragraph = 0;
    for (;;) {
        // When there is no further line break, find returns npos, which becomes -1 here and is
        // replaced by the length of the text.
        int32 paragraphEnd = static_cast<int32>(text_.find('\n', paragraph));
        if (paragraphEnd < 0)
            paragraphEnd = length;
        int32 start = paragraph;
        // An empty paragraph still takes a line, so even an empty text leaves one entry in the
        // table.
        if (start == paragraphEnd)
            lines_.push_back({ start, start });
        while (start < paragraphEnd) {
            if (!wordWrap_) {
                lines_.push_back({ start, paragraphEnd });
                break;
            }
            // `shown` is the end of the last word accepted for the line, while `position` also
            // runs over the blanks after it and becomes the start of the next line.
            int32 shown = start;
            int32 position = start;
            bool any = false;
            while (position < paragraphEnd) {
                if (text_[position] == ' ') {
                    while (position < paragraphEnd && text_[position] == ' ')
                        position++;
                    continue;
                }
                int32 wordEnd = position;
                while (wordEnd < paragraphEnd && text_[wordEnd] != ' ')
                    wordEnd++;
                // Measured from the start of the line, not of the word, so the blanks between the
                // words count too.
                if (width(start, wordEnd) <= wrap) {
                    shown = position = wordEnd;
                    any = true;
                    continue;
                }
                if (!any) {
                    // Alone on its line and still too wide: as many characters as fit, and
                    // at least one.
                    int32 cut = nextChar(position);
                    // The first character was taken without measuring it, so every line moves
                    // forward even when the rectangle is narrower than one character; otherwise
                    // the outer loop would not end.
                    for (int32 next = nextChar(cut); next <= wordEnd && width(start, next) <= wrap;
                         next = nextChar(next)) {
                        cut = next;
                        if (next == wordEnd)
                            break;
                    }
                    shown = position = cut;
                }
                break;
            }
            lines_.push_back({ start, shown });
            start = position;
        }
        if (paragraphEnd >= length)
            break;
        // A text that ends in a line break ends in an empty line.
        paragraph = paragraphEnd + 1;
    }
}

void BTextView::Select(int32 start, int32 end)
{
    // Callers may pass the ends in either order, as a drag to the left of its anchor does.
    if (start > end)
        std::swap(start, end);
    start = Boundary(start);
    end = Boundary(end);
    // An unchanged selection asks for no redraw, which spares one for mouse moves within the same
    // character.
    if (start == selectionStart_ && end == selectionEnd_)
        return;
    selectionStart_ = start;
    selectionEnd_ = end;
    Invalidate();
}

void BTextView::SelectAll()
{
    Select(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* end) const
{
    if (start != nullptr)
        *start = selectionStart_;
    if (end != nullptr)
        *end = selectionEnd_;
}

void BTextView::Copy(BClipboard* clipboard)
{
    // The lock is tried last, so none of the early returns leaves the clipboard locked. An empty
    // selection leaves its contents as they were.
    if (clipboard == nullptr || selectionStart_ >= selectionEnd_ || !clipboard->Lock())
        return;
    clipboard->Clear();
    // The length is given in bytes and no terminating zero is included.
    clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text_.data() + selectionStart_,
        selectionEnd_ - selectionStart_);
    clipboard->Commit();
    clipboard->Unlock();
}

int32 BTextView::LineAt(int32 offset) const
{
    int32 line = 0;
    for (int32 i = 1; i < CountLines(); i++) {
        if (lines_[i].start <= offset)
            line = i;
    }
    return line;
}

float BTextView::LineHeight(int32) const
{
    font_height metrics;
    GetFontHeight(&metrics);
    // At least 1, because OffsetAt divides by this height.
    return std::max(1.0f, std::ceil(metrics.ascent + metrics.descent + metrics.leading));
}

int32 BTextView::OffsetAt(BPoint point) const
{
    if (lines_.empty() || point.y < textRect_.top)
        return 0;
    int32 line = static_cast<int32>(std::floor((point.y - textRect_.top) / LineHeight()));
    if (line >= CountLines())
        return TextLength();
    const Line& found = lines_[line];
    float x = point.x - textRect_.left;
    float before = 0;
    int32 offset = found.start;
    while (offset < found.end) {
        int32 next = offset + 1;
        while (next < found.end && IsContinuation(text_[next]))
            next++;
        // The whole piece from the line's start is measured each time, the way Draw and PointAt
        // measure it, instead of adding up single characters.
        float after = StringWidth(text_.c_str() + found.start, next - found.start);
        // The boundary nearer to the point: before or after this character.
        if (x < (before + after) / 2)
            return offset;
        before = after;
        offset = next;
    }
    return found.end;
}

int32 BTextView::OffsetAt(int32 line) const
{
    if (line < 0)
        return 0;
    return line < CountLines() ? lines_[line].start : TextLength();
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
    float lineHeight = LineHeight();
    if (height != nullptr)
        *height = lineHeight;
    if (lines_.empty())
        return textRect_.LeftTop();
    offset = Boundary(offset);
    int32 line = LineAt(offset);
    const Line& found = lines_[line];
    // An offset in the blanks or line break after the shown text is placed at the end of that
    // text.
    float x = StringWidth(text_.c_str() + found.start, std::min(offset, found.end) - found.start);
    return BPoint(textRect_.left + x, textRect_.top + line * lineHeight);
}

void BTextView::Draw(BRect)
{
    font_height metrics;
    GetFontHeight(&metrics);
    float ascent = std::ceil(metrics.ascent);
    float lineHeight = LineHeight();
    // Read before the loop, because the high colour is switched to fill the selection and has to
    // be put back before each line's text is drawn.
    rgb_color text = HighColor();
    rgb_color view = ViewColor();
    // The selection: the view's colour darkened.
    rgb_color highlight = { static_cast<uint8>(view.red * 7 / 10),
        static_cast<uint8>(view.green * 7 / 10), static_cast<uint8>(view.blue * 7 / 10), 255 };

    for (int32 i = 0; i < CountLines(); i++) {
        const Line& line = lines_[i];
        float top = textRect_.top + i * lineHeight;
        if (top > Bounds().bottom)
            break;
        // The line holds the offsets up to where the next one starts. Past the text it shows
        // (hanging blanks, the line break) the selection reaches the rectangle's right edge.
        int32 limit = i + 1 < CountLines() ? lines_[i + 1].start : TextLength() + 1;
        if (selectionStart_ < selectionEnd_ && selectionStart_ < limit
            && selectionEnd_ > line.start) {
            // Limited to the shown text: a selection that starts above this line begins at its
            // left edge, one that starts in its hanging blanks at the end of its last word.
            int32 from = std::min(std::max(selectionStart_, line.start), line.end);
            float left = textRect_.left + StringWidth(text_.c_str() + line.start, from - line.start);
            float right = selectionEnd_ > line.end
                ? textRect_.right
                : textRect_.left
                    + StringWidth(text_.c_str() + line.start, selectionEnd_ - line.start) - 1;
            SetHighColor(highlight);
            // Rectangles include their right and bottom edges, hence the 1 taken off: a line at 24
            // with height 12 fills 24 to 35, and the next starts at 36.
            FillRect(BRect(std::floor(left), top, std::ceil(right), top + lineHeight - 1));
        }
        SetHighColor(text);
        if (line.end > line.start)
            DrawString(text_.substr(line.start, line.end - line.start).c_str(),
                BPoint(textRect_.left, top + ascent));
    }
    SetHighColor(text);
}

void BTextView::MouseDown(BPoint where)
{
    if (!selectable_)
        return;
    MakeFocus(true);
    // The anchor stays put for the whole drag. Select may order the ends differently, so the moves
    // that follow start from the anchor and not from selectionStart_.
    anchor_ = OffsetAt(where);
    tracking_ = true;
    Select(anchor_, anchor_);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (tracking_)
        Select(anchor_, OffsetAt(where));
}

void BTextView::MouseUp(BPoint where)
{
    // A release counts only if the press began a drag in this view.
    if (!tracking_)
        return;
    tracking_ = false;
    Select(anchor_, OffsetAt(where));
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    // Only a single byte typed with Control or Command held is taken as a shortcut; anything not
    // handled here goes on to the base class.
    if (numBytes == 1 && (modifiers() & (B_CONTROL_KEY | B_COMMAND_KEY))) {
        switch (bytes[0]) {
        case 'c':
            Copy(be_clipboard);
            return;
        case 'a':
            if (selectable_)
                SelectAll();
            return;
        default:
            break;
        }
    }
    BView::KeyDown(bytes, numBytes);
}
