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

// Which attributes of a font SetFont takes over. A face here is a family and style at once.
enum : uint32 {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_SHEAR = 0x00000004,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_SPACING = 0x00000010,
    B_FONT_ENCODING = 0x00000020,
    B_FONT_FACE = 0x00000040,
    B_FONT_FLAGS = 0x00000080,
    B_FONT_ALL = 0x000000FF,
};

enum : uint16 {
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040,
};

class BFont {
public:
    BFont();
    BFont(const BFont* font);

    void SetSize(float size);
    // B_BOLD_FACE for the bold system font's face, B_REGULAR_FACE for the plain one.
    void SetFace(uint16 face);
    uint16 Face() const;
    float Size() const { return size_; }
    bool IsBold() const { return bold_; }

    float StringWidth(const char* text) const;
    // The width of the first `length` bytes of the text.
    float StringWidth(const char* text, int32 length) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& other) const { return size_ == other.size_ && bold_ == other.bold_; }

private:
    friend class BFontAccess;
    BFont(bool bold, float size);

    bool bold_;
    float size_;
};

// The system fonts: DejaVu Sans and DejaVu Sans Bold at 12 points. Where no font file can
// be found they measure and draw nothing, and platform::FontError() (platform/SystemFonts.h)
// says why.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
