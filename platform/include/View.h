// A view: a rectangle of a window that draws, with its own coordinates (its Bounds start at
// 0, 0) and its child views. The view tree is kept as data, so geometry can be read back
// exactly; drawing goes into the window's backing store, which the UI thread shows.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Point.h>
#include <Rect.h>

#include <cstdint>
#include <string>
#include <vector>

class BMessage;
class BWindow;
class BView;

namespace platform {
void DrawPixels(BView* view, BRect destination, const uint32_t* pixels, int width, int height);
void DrawIndexedPixels(BView* view, BRect destination, const uint8_t* indices, int width,
    int height, const uint32_t colours[256]);
}

enum drawing_mode : int32 {
    B_OP_COPY = 0,
    B_OP_OVER = 1,
    B_OP_ALPHA = 2,
};

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override;

    // Children are owned by their parent and deleted with it.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* Parent() const { return parent_; }
    BWindow* Window() const { return window_; }

    const char* Name() const { return name_.c_str(); }
    uint32 ResizingMode() const { return resizingMode_; }
    uint32 Flags() const { return flags_; }
    void SetFlags(uint32 flags) { flags_ = flags; }

    // The frame in the parent's coordinates; the bounds in the view's own.
    BRect Frame() const { return frame_; }
    BRect Bounds() const;
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    virtual void SetViewColor(rgb_color color);
    rgb_color ViewColor() const { return viewColor_; }
    void SetHighColor(rgb_color color) { highColor_ = color; }
    rgb_color HighColor() const { return highColor_; }
    void SetLowColor(rgb_color color) { lowColor_ = color; }
    rgb_color LowColor() const { return lowColor_; }
    virtual void SetDrawingMode(drawing_mode mode) { drawingMode_ = mode; }
    drawing_mode DrawingMode() const { return drawingMode_; }

    // Takes over the attributes of `font` that `mask` names (B_FONT_ALL: all of them).
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const { *font = font_; }
    void SetFontSize(float size) { font_.SetSize(size); }
    float StringWidth(const char* text) const { return font_.StringWidth(text); }
    float StringWidth(const char* text, int32 length) const { return font_.StringWidth(text, length); }
    void GetFontHeight(font_height* height) const { font_.GetHeight(height); }

    void MovePenTo(BPoint point) { pen_ = point; }
    void MovePenTo(float x, float y) { pen_ = BPoint(x, y); }
    BPoint PenLocation() const { return pen_; }

    // Drawing, in the view's coordinates, clipped to its bounds. Without a window it draws
    // nothing.
    void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
    void StrokeRect(BRect rect, pattern stroke = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, pattern stroke = B_SOLID_HIGH);
    // Draws the text with its baseline at the pen, and moves the pen past it.
    void DrawString(const char* text);
    void DrawString(const char* text, BPoint point);

    // Asks for the view and its children to be drawn again.
    void Invalidate();
    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void FrameResized(float width, float height);

    // Input, on the UI thread with the window locked, in the view's coordinates. The view
    // that takes a button press receives the pointer's moves and the release that follow it,
    // wherever they happen. Keys go to the view that has the keyboard focus.
    virtual void MouseDown(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void MouseUp(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);

    // The keyboard focus: at most one view of a window has it. Tab moves it from one
    // B_NAVIGABLE view to the next.
    virtual void MakeFocus(bool focus = true);
    bool IsFocus() const;

    // Between the view's coordinates and its window's.
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;

private:
    friend class BWindow;
    friend void platform::DrawPixels(
        BView* view, BRect destination, const uint32_t* pixels, int width, int height);
    friend void platform::DrawIndexedPixels(BView* view, BRect destination,
        const uint8_t* indices, int width, int height, const uint32_t colours[256]);
    void SetWindow(BWindow* window);
    void ParentResized(float dx, float dy);
    void DrawTree();
    // The part of the window that the view may draw on: its bounds within every ancestor's,
    // in window coordinates.
    BRect VisibleRect() const;

    BRect frame_;
    std::string name_;
    uint32 resizingMode_;
    uint32 flags_;
    rgb_color viewColor_;
    rgb_color highColor_;
    rgb_color lowColor_;
    drawing_mode drawingMode_;
    BFont font_;
    BPoint pen_;
    BView* parent_;
    BWindow* window_;
    std::vector<BView*> children_;
};
