/*
 * Keeps a tree of rectangular views and paints it into the backing store of the window the tree
 * hangs in. A frame is given in its parent's coordinates, so drawing adds up the frames on the way
 * to the root and clips to what the ancestors leave visible. Changes of place, size, colour or
 * children paint nothing themselves: they mark the window dirty, and DrawTree later paints parents
 * before children. A view in no window can still be built and laid out, but its drawing calls
 * leave no pixels. A parent owns its children and deletes them with itself.
 */
#include <View.h>

#include <Window.h>
#include <platform/Windows.h>

#include "Canvas.h"
#include "text/Fonts.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

const pattern B_SOLID_HIGH = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
const pattern B_SOLID_LOW = { { 0, 0, 0, 0, 0, 0, 0, 0 } };
const pattern B_MIXED_COLORS = { { 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55 } };

namespace {

const rgb_color kWhite = { 255, 255, 255, 255 };
const rgb_color kBlack = { 0, 0, 0, 255 };

bool SamePattern(const pattern& a, const pattern& b)
{
    return std::equal(a.data, a.data + 8, b.data);
}

} // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : frame_(frame)
    , name_(name != nullptr ? name : "")
    , resizingMode_(resizingMode)
    , flags_(flags)
    , viewColor_(kWhite)
    , highColor_(kBlack)
    , lowColor_(kWhite)
    , drawingMode_(B_OP_COPY)
    , font_(be_plain_font)
    , parent_(nullptr)
    , window_(nullptr)
{
}

BView::~BView()
{
    // A view deleted while it is still in a tree leaves it first, so that neither its parent
    // nor its window keeps a pointer to it.
    if (parent_ != nullptr)
        parent_->RemoveChild(this);
    else if (window_ != nullptr)
        SetWindow(nullptr);
    // The list is emptied and the parent links are cut first, so that a child's destructor finds
    // no parent to call back into while this view is going away. The window pointers of the whole
    // subtree are already null here.
    std::vector<BView*> children;
    children.swap(children_);
    for (BView* child : children) {
        child->parent_ = nullptr;
        delete child;
    }
}

// Takes ownership of the child, unless it is null or still has a parent; a refused child stays
// with the caller. When `before` is null or not a child of this view, the search ends at end() and
// the child goes last, which draws it on top of its siblings.
void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->parent_ != nullptr)
        return;
    auto position = std::find(children_.begin(), children_.end(), before);
    children_.insert(position, child);
    child->parent_ = this;
    child->SetWindow(window_);
    Invalidate();
}

// Hands the child back to the caller without deleting it. Clearing its window goes down its whole
// subtree, so the window hears of each view that leaves it.
bool BView::RemoveChild(BView* child)
{
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end())
        return false;
    children_.erase(found);
    child->parent_ = nullptr;
    child->SetWindow(nullptr);
    Invalidate();
    return true;
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(children_.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return children_[index];
}

// Searches depth first: a child is compared before its own descendants, and those before its next
// sibling. The view itself is not compared, and a null name finds nothing.
BView* BView::FindView(const char* name) const
{
    for (BView* child : children_) {
        if (name != nullptr && child->name_ == name)
            return child;
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

void BView::SetWindow(BWindow* window)
{
    // Noted before window_ changes, since afterwards there is no telling a fresh attachment from a
    // repeated call.
    bool attached = window_ == nullptr && window != nullptr;
    // The old window is told while window_ still points to it, and before the children leave in
    // their turn.
    if (window_ != nullptr && window_ != window)
        window_->ViewDetached(this);
    window_ = window;
    for (BView* child : children_)
        child->SetWindow(window);
    // Runs after the loop over the children, so their hooks come before this one, and a hook that
    // adds children here does not disturb that loop. Such children are attached at once, because
    // window_ is already set.
    if (attached)
        AttachedToWindow();
}

BRect BView::Bounds() const
{
    return BRect(0, 0, frame_.Width(), frame_.Height());
}

// Children need no change: their frames are relative to this one and move along with it.
void BView::MoveTo(float x, float y)
{
    frame_.OffsetTo(x, y);
    Invalidate();
}

void BView::MoveBy(float dx, float dy)
{
    frame_.OffsetBy(dx, dy);
    Invalidate();
}

void BView::ResizeTo(float width, float height)
{
    ResizeBy(width - frame_.Width(), height - frame_.Height());
}

void BView::ResizeBy(float dx, float dy)
{
    // Also ends the walk down the tree: a child whose size stays the same does not bother its own
    // children.
    if (dx == 0 && dy == 0)
        return;
    // The frame changes before the children and the hook are called, so both already see the new
    // size through Bounds.
    frame_.right += dx;
    frame_.bottom += dy;
    for (BView* child : children_)
        child->ParentResized(dx, dy);
    if (flags_ & B_FRAME_EVENTS)
        FrameResized(frame_.Width(), frame_.Height());
    Invalidate();
}

namespace {

// The rules of a resizing mode, one a nibble: which edge of the parent an edge of the view
// keeps its distance to.
enum EdgeRule : uint32 {
    kParentTop = 1,
    kParentLeft = 2,
    kParentBottom = 3,
    kParentRight = 4,
    kParentCenter = 5,
};

// How far an edge moves when its parent grows by `delta` in that direction; an edge that
// follows the left or top (or has no rule) stays.
float EdgeMove(uint32 rule, float delta)
{
    switch (rule) {
    case kParentRight:
    case kParentBottom:
        return delta;
    case kParentCenter:
        return delta / 2;
    default:
        return 0;
    }
}

} // namespace

// Follows the parent's change of size as the resizing mode says, edge by edge.
void BView::ParentResized(float dx, float dy)
{
    // The nibbles from high to low are top, left, bottom and right. With mode 0x1234 and a parent
    // 10 wider, left stays and right moves by 10, so the view grows by 10. With the right rule on
    // both edges, both move by 10: the view shifts and keeps its width.
    float left = EdgeMove((resizingMode_ >> 8) & 0xf, dx);
    float right = EdgeMove(resizingMode_ & 0xf, dx);
    float top = EdgeMove((resizingMode_ >> 12) & 0xf, dy);
    float bottom = EdgeMove((resizingMode_ >> 4) & 0xf, dy);
    if (left != 0 || top != 0) {
        frame_.OffsetBy(left, top);
        Invalidate();
    }
    // The offset above has already moved the right and bottom edges too, so only the difference is
    // left to add.
    ResizeBy(right - left, bottom - top);
}

void BView::GetPreferredSize(float* width, float* height)
{
    *width = frame_.Width();
    *height = frame_.Height();
}

void BView::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BView::SetViewColor(rgb_color color)
{
    viewColor_ = color;
    Invalidate();
}

// Copies just the parts of the font that the mask names; the others keep their present values.
void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    if (mask & (B_FONT_FAMILY_AND_STYLE | B_FONT_FACE))
        font_.SetFace(font->Face());
    if (mask & B_FONT_SIZE)
        font_.SetSize(font->Size());
    Invalidate();
}

// Adds the frame origins up to the root. In a view at (10, 5) whose parent sits at (20, 30) in the
// root, the point (1, 1) becomes (31, 36).
BPoint BView::ConvertToWindow(BPoint point) const
{
    for (const BView* view = this; view != nullptr; view = view->parent_) {
        point.x += view->frame_.left;
        point.y += view->frame_.top;
    }
    return point;
}

BRect BView::ConvertToWindow(BRect rect) const
{
    BPoint origin = ConvertToWindow(B_ORIGIN);
    rect.OffsetBy(origin.x, origin.y);
    return rect;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
    BPoint origin = ConvertToWindow(B_ORIGIN);
    return BPoint(point.x - origin.x, point.y - origin.y);
}

// Cuts the view's bounds by those of each ancestor, in window coordinates. A view reaching from 0
// to 100 in a parent that ends at 50 is visible up to 50. With no overlap at all, left exceeds
// right or top exceeds bottom.
BRect BView::VisibleRect() const
{
    BRect visible = ConvertToWindow(Bounds());
    for (const BView* view = parent_; view != nullptr; view = view->parent_) {
        BRect outer = view->ConvertToWindow(view->Bounds());
        visible.left = std::max(visible.left, outer.left);
        visible.top = std::max(visible.top, outer.top);
        visible.right = std::min(visible.right, outer.right);
        visible.bottom = std::min(visible.bottom, outer.bottom);
    }
    return visible;
}

void BView::FillRect(BRect rect, pattern fill)
{
    if (window_ == nullptr)
        return;
    // Solid patterns only; a mixed pattern is drawn in the high colour.
    rgb_color color = SamePattern(fill, B_SOLID_LOW) ? lowColor_ : highColor_;
    window_->BackingStore().FillRect(ConvertToWindow(rect), VisibleRect(), color);
}

namespace platform {

void DrawPixels(BView* view, BRect destination, const uint32_t* pixels, int width, int height)
{
    if (view->window_ == nullptr)
        return;
    view->window_->BackingStore().DrawScaled(
        pixels, width, height, view->ConvertToWindow(destination), view->VisibleRect());
}

// The colour table needs all 256 entries, as an index byte can take any value.
void DrawIndexedPixels(BView* view, BRect destination, const uint8_t* indices, int width,
    int height, const uint32_t colours[256])
{
    if (view->window_ == nullptr)
        return;
    view->window_->BackingStore().DrawIndexed(indices, width, height, colours,
        view->ConvertToWindow(destination), view->VisibleRect());
}

} // namespace platform

// Draws the edges as four rectangles without height or width, so the corners are painted twice.
void BView::StrokeRect(BRect rect, pattern stroke)
{
    FillRect(BRect(rect.left, rect.top, rect.right, rect.top), stroke);
    FillRect(BRect(rect.left, rect.bottom, rect.right, rect.bottom), stroke);
    FillRect(BRect(rect.left, rect.top, rect.left, rect.bottom), stroke);
    FillRect(BRect(rect.right, rect.top, rect.right, rect.bottom), stroke);
}

// The ends may come in either order. They must share an x or a y: otherwise the whole box between
// them is filled.
void BView::StrokeLine(BPoint start, BPoint end, pattern stroke)
{
    // Horizontal and vertical lines, which is all the interface draws.
    FillRect(BRect(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                 std::max(start.y, end.y)),
        stroke);
}

void BView::DrawString(const char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    if (window_ != nullptr) {
        int ascent = 0;
        SDL_Surface* rendered = platform::RenderText(font_.IsBold(), font_.Size(), text, &ascent);
        if (rendered != nullptr) {
            // The pen marks the baseline, while the surface is placed by its top, hence the ascent
            // is taken off. A baseline at 50.4 rounds to 50, and an ascent of 12 puts the top at
            // 38.
            BPoint origin = ConvertToWindow(B_ORIGIN);
            int x = static_cast<int>(std::lround(origin.x + pen_.x));
            int y = static_cast<int>(std::lround(origin.y + pen_.y)) - ascent;
            window_->BackingStore().BlendText(rendered, x, y, VisibleRect(), highColor_);
            SDL_FreeSurface(rendered);
        }
    }
    // The pen moves on even when nothing could be drawn, so a following string starts at the same
    // place either way.
    pen_.x += StringWidth(text);
}

void BView::DrawString(const char* text, BPoint point)
{
    MovePenTo(point);
    DrawString(text);
}

void BView::Invalidate()
{
    if (window_ != nullptr)
        window_->Invalidate();
}

void BView::Draw(BRect)
{
}

void BView::AttachedToWindow()
{
}

void BView::FrameResized(float, float)
{
}

void BView::MouseDown(BPoint)
{
}

void BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}

void BView::MouseUp(BPoint)
{
}

void BView::KeyDown(const char*, int32)
{
}

// A view gives up only its own focus; asking another view to let go does not take the focus from
// the one that has it.
void BView::MakeFocus(bool focus)
{
    if (window_ == nullptr)
        return;
    if (focus)
        window_->SetFocus(this);
    else if (IsFocus())
        window_->SetFocus(nullptr);
}

bool BView::IsFocus() const
{
    return window_ != nullptr && window_->CurrentFocus() == this;
}

// The view's colour, then its own drawing, then its children over it.
void BView::DrawTree()
{
    // FillRect knows only the high and low colours, so the view colour is lent to the low one for
    // the background. It is put back before Draw, which must find the low colour its view has set.
    rgb_color saved = lowColor_;
    lowColor_ = viewColor_;
    FillRect(Bounds(), B_SOLID_LOW);
    lowColor_ = saved;
    if (flags_ & B_WILL_DRAW)
        Draw(Bounds());
    for (BView* child : children_)
        child->DrawTree();
}
