// Fonts: a face (the system's plain or bold font) at a size in points, one point being one
// pixel. Measurements use the real glyph metrics of the font files.
#pragma once

#include <SupportDefs.h>

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum font_face_kind : int32 {
    B_PLAIN_FACE_KIND = 0,
    B_BOLD_FACE_KIND = 1,
};

class BFont {
public:
    BFont();
    BFont(const BFont* font);

    void SetSize(float size);
    float Size() const { return size_; }
    bool IsBold() const { return bold_; }

    float StringWidth(const char* text) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& other) const { return size_ == other.size_ && bold_ == other.bold_; }

private:
    friend class BFontAccess;
    BFont(bool bold, float size);

    bool bold_;
    float size_;
};

// The system fonts: DejaVu Sans and DejaVu Sans Bold at 12 points. Where no font file can
// be found they measure and draw nothing, and platform::FontError() says why.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
