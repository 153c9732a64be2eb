// A view that shows one line of text, with its baseline a font's ascent below its top.
#pragma once

#include <View.h>

#include <string>

class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

    void SetText(const char* text);
    const char* Text() const { return text_.c_str(); }

    // The text's width and the font's line height.
    void GetPreferredSize(float* width, float* height) override;
    void Draw(BRect updateRect) override;

private:
    std::string text_;
};
