// A view of text in one font, laid out in its text rectangle: lines end at line breaks and,
// with word wrapping on, where the next word would cross the rectangle's right edge. The
// user can select text with the mouse and copy it (Ctrl+C or Alt+C; Ctrl+A selects it all).
#pragma once

#include <View.h>

#include <string>
#include <vector>

class BClipboard;
struct text_run_array;

class BTextView : public BView {
public:
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);

    // Runs of other fonts and colours are not kept: the whole text shows in the view's font.
    void SetText(const char* text, const text_run_array* runs = nullptr);
    const char* Text() const { return text_.c_str(); }
    int32 TextLength() const { return static_cast<int32>(text_.size()); }

    // FIXME: an editable view takes no typing yet; only selecting and copying work.
    void MakeEditable(bool editable = true);
    bool IsEditable() const { return editable_; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return selectable_; }
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const { return wordWrap_; }
    void SetTextRect(BRect rect);
    BRect TextRect() const { return textRect_; }

    // Byte offsets; both ends are kept within the text and on character boundaries.
    void Select(int32 start, int32 end);
    void SelectAll();
    void GetSelection(int32* start, int32* end) const;
    // Puts the selection on the clipboard as "text/plain".
    void Copy(BClipboard* clipboard);

    int32 CountLines() const { return static_cast<int32>(lines_.size()); }
    // The line that holds the offset.
    int32 LineAt(int32 offset) const;
    float LineHeight(int32 line = 0) const;
    // The offset of the character boundary nearest to the point.
    int32 OffsetAt(BPoint point) const;
    // Where the line starts; the text's length past the last line.
    int32 OffsetAt(int32 line) const;
    // Where the character at the offset starts: its left edge at the top of its line.
    BPoint PointAt(int32 offset, float* height = nullptr) const;

    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    struct Line {
        int32 start;
        int32 end; // past the last byte shown; a line break or a wrapping blank is not shown
    };
    void Relayout();
    int32 Boundary(int32 offset) const;

    std::string text_;
    BRect textRect_;
    bool editable_;
    bool selectable_;
    bool wordWrap_;
    std::vector<Line> lines_;
    int32 selectionStart_;
    int32 selectionEnd_;
    int32 anchor_;
    bool tracking_;
};
