/*
 * Draws a single line of text from the view's left edge, with the baseline one rounded-up ascent
 * below the top; the preferred size comes from the same font metrics, so it changes with the font.
 */
#include <StringView.h>

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , text_(text != nullptr ? text : "")
{
}

void BStringView::SetText(const char* text)
{
    text_ = text != nullptr ? text : "";
    Invalidate();
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height metrics;
    GetFontHeight(&metrics);
    *width = std::ceil(StringWidth(text_.c_str()));
    *height = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
}

void BStringView::Draw(BRect)
{
    font_height metrics;
    GetFontHeight(&metrics);
    DrawString(text_.c_str(), BPoint(0, std::ceil(metrics.ascent)));
}
