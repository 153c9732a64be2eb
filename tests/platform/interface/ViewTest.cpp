// The view tree: how views follow their parent's size, what they may draw on, the focus and
// the pointer's target as views come and go, and input that meets a locked window.
#include "InterfaceTestSupport.h"

#include <Slider.h>
#include <platform/Windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

using namespace interface_test;

namespace {

// Compares edge by edge, so that a failure names the edge that is off.
void ExpectFrame(BRect frame, BRect expected)
{
    EXPECT_EQ(frame.left, expected.left);
    EXPECT_EQ(frame.top, expected.top);
    EXPECT_EQ(frame.right, expected.right);
    EXPECT_EQ(frame.bottom, expected.bottom);
}

// The parent grows and then shrinks back, and the child's frame is checked after both steps. An
// edge tied to the parent's right or bottom moves by the whole growth (right: 59 + 100 = 159), a
// centred child by half of it (left: 10 + 50 = 60, top: 10 + 25 = 35), and one tied to the left or
// top stays.
TEST(ResizingModeTest, EachEdgeFollowsTheEdgeOfTheParentItsModeNames)
{
    // A child (10, 10, 59, 39) of a parent (0, 0, 199, 99) that grows by 100 x 50.
    struct Case {
        const char* what;
        uint32 mode;
        BRect expected;
    };
    const Case cases[] = {
        { "left and top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 59, 39) },
        { "none", B_FOLLOW_NONE, BRect(10, 10, 59, 39) },
        { "right and bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(110, 60, 159, 89) },
        { "all", B_FOLLOW_ALL, BRect(10, 10, 159, 89) },
        { "left-right, top", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 159, 39) },
        { "left, top-bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 59, 89) },
        { "centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 35, 109, 64) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BView parent(BRect(0, 0, 199, 99), "parent", B_FOLLOW_NONE, 0);
        // Made with new because the parent owns its children and deletes them in its destructor at
        // the end of each round.
        BView* child = new BView(BRect(10, 10, 59, 39), "child", c.mode, 0);
        parent.AddChild(child);
        parent.ResizeBy(100, 50);
        ExpectFrame(child->Frame(), c.expected);
        // Shrinking by the same amount has to undo the growth exactly, so no mode may lose or gain
        // a pixel on the way.
        parent.ResizeBy(-100, -50);
        ExpectFrame(child->Frame(), BRect(10, 10, 59, 39));
    }
    // Pins the numeric values too: the frames above would still come out right if the constants
    // were encoded differently.
    EXPECT_EQ(B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x1212u);
    EXPECT_EQ(B_FOLLOW_ALL, 0x1234u);
}

TEST(ResizingModeTest, AResizedWindowCarriesItsViewsAlong)
{
    TestWindow window(BRect(0, 0, 299, 199));
    BView* panel = window.Add(new BView(BRect(10, 10, 289, 189), "panel", B_FOLLOW_ALL, 0));
    BView* corner = new BView(BRect(200, 150, 269, 169), "corner",
        B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
    // The panel already belongs to the window, so adding to it needs the window's lock; Add takes
    // the lock itself but only adds to the top view.
    window->Lock();
    panel->AddChild(corner);
    window->Unlock();

    // As the UI thread reports the user's resize: the window's new size in pixels.
    platform::InputEvent resized;
    resized.kind = platform::InputEvent::kResized;
    // Sizes count pixels while a BRect's right and bottom edges are inclusive, so 400 x 250 gives
    // the bounds (0, 0, 399, 249). The window was 300 x 200, and the growth of 100 x 50 passes
    // through the panel, which follows all edges, to the corner view.
    resized.width = 400;
    resized.height = 250;
    window.Deliver(resized);
    ExpectFrame(window->Bounds(), BRect(0, 0, 399, 249));
    ExpectFrame(panel->Frame(), BRect(10, 10, 389, 239));
    ExpectFrame(corner->Frame(), BRect(300, 200, 369, 219));
    window.Draw();
    EXPECT_EQ(window.Width(), 400);
    EXPECT_EQ(window.Height(), 250);
}

TEST(ViewDrawingTest, AChildDrawsOnlyWithinItsAncestors)
{
    TestWindow window;
    BView* parent = window.Add(new BView(BRect(10, 10, 49, 49), "parent", B_FOLLOW_NONE, 0));
    parent->SetViewColor({ 255, 0, 0, 255 });
    // In the parent's coordinates: the child covers 30 to 89 of the window both ways, the parent
    // 10 to 49, so only 30 to 49 may turn blue.
    BView* child = new BView(BRect(20, 20, 79, 79), "child", B_FOLLOW_NONE, 0);
    child->SetViewColor({ 0, 0, 255, 255 });
    window->Lock();
    parent->AddChild(child);
    window->Unlock();

    window.Draw();
    EXPECT_EQ(window.Pixel(35, 35), 0xff0000ffu) << "inside both: the child";
    EXPECT_EQ(window.Pixel(15, 15), 0xffff0000u) << "the parent alone";
    EXPECT_EQ(window.Pixel(55, 55), Packed(ui_color(B_PANEL_BACKGROUND_COLOR)))
        << "the child's own bounds reach here, its parent's do not";
}

// A view that draws 2 x 2 pixels scaled into 8 x 8 at (4, 4) of itself: each source pixel
// becomes a 4 x 4 block.
class PixelsView : public BView {
public:
    explicit PixelsView(BRect frame)
        : BView(frame, "pixels", B_FOLLOW_NONE, B_WILL_DRAW)
    {
    }
    void Draw(BRect) override
    {
        // The third pixel has an alpha of zero, to show that DrawPixels doesn't blend: it must
        // appear as solid 0x000033.
        const uint32_t pixels[4] = { 0xff110000u, 0xff002200u, 0x00000033u, 0xff444444u };
        platform::DrawPixels(this, BRect(4, 4, 11, 11), pixels, 2, 2);
    }
};

TEST(ViewDrawingTest, PixelsAreScaledIntoTheirRectangleAndClippedToTheAncestors)
{
    TestWindow window;
    BView* parent = window.Add(new BView(BRect(10, 10, 19, 19), "parent", B_FOLLOW_NONE, 0));
    BView* view = new PixelsView(BRect(0, 0, 19, 19));
    view->SetViewColor({ 255, 0, 0, 255 });
    window->Lock();
    parent->AddChild(view);
    window->Unlock();

    window.Draw();
    // The rectangle covers window pixels 14 to 21 both ways; the parent ends at 19.
    EXPECT_EQ(window.Pixel(13, 13), 0xffff0000u) << "outside the rectangle: the view's colour";
    // The first source column and row fill window pixels 14 to 17, the second would fill 18 to 21.
    // The points lie on both sides of that seam and on the last pixel inside the parent.
    EXPECT_EQ(window.Pixel(14, 14), 0xff110000u);
    EXPECT_EQ(window.Pixel(17, 17), 0xff110000u);
    EXPECT_EQ(window.Pixel(18, 14), 0xff002200u);
    EXPECT_EQ(window.Pixel(19, 17), 0xff002200u);
    EXPECT_EQ(window.Pixel(14, 18), 0xff000033u) << "drawn opaque, whatever its alpha";
    EXPECT_EQ(window.Pixel(19, 19), 0xff444444u);
    EXPECT_EQ(window.Pixel(21, 21), Packed(ui_color(B_PANEL_BACKGROUND_COLOR)))
        << "in the rectangle but past the parent";
    // Past the parent in y alone (20 against 19), so the clipping is checked for one axis by
    // itself.
    EXPECT_EQ(window.Pixel(17, 20), Packed(ui_color(B_PANEL_BACKGROUND_COLOR)));
}

// A view that draws a picture of indices into `destination`, either through its palette
// straight into the backing store or as the same picture in full colour, which DrawPixels
// scales: both must give the same pixels.
class IndexedView : public BView {
public:
    IndexedView(BRect frame, int width, int height, BRect destination, bool indexed)
        : BView(frame, "indexed", B_FOLLOW_NONE, B_WILL_DRAW)
        , width_(width)
        , height_(height)
        , destination_(destination)
        , indexed_(indexed)
        , indices_(static_cast<size_t>(width) * height)
    {
        // A fixed seed, used the same way whatever `indexed` says, gives both views of a case the
        // same palette and indices; otherwise comparing them would mean nothing.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        // The shift leaves 24 bits of colour and the top byte is forced to opaque, so alpha can't
        // cause a difference between the two ways.
        for (uint32_t& colour : colours_)
            colour = 0xff000000u | (next() >> 8);
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // period.
        for (uint8_t& index : indices_)
            index = static_cast<uint8_t>(next() >> 16);
    }
    void Draw(BRect) override
    {
        if (indexed_) {
            platform::DrawIndexedPixels(this, destination_, indices_.data(), width_, height_,
                colours_);
            return;
        }
        std::vector<uint32_t> pixels(indices_.size());
        for (size_t i = 0; i < indices_.size(); i++)
            pixels[i] = colours_[indices_[i]];
        platform::DrawPixels(this, destination_, pixels.data(), width_, height_);
    }

private:
    int width_;
    int height_;
    BRect destination_;
    bool indexed_;
    std::vector<uint8_t> indices_;
    uint32_t colours_[256];
};

// Draws each picture twice, as full colour and through the palette, and compares the two windows
// pixel by pixel. The full-colour drawing is the reference, so the test shows that the two ways
// agree, not that the scaling itself is right.
TEST(ViewDrawingTest, IndexedPixelsShowAsTheirColoursScaledTheSameWay)
{
    // Each size the scaler has a way of its own for, whole in the view or cut by its parent
    // (the parent is the window's 320 x 240 less a margin of 8).
    struct Case {
        const char* what;
        int width;
        int height;
        BRect destination; // in the view, which lies at (8, 8) of the window
    };
    // Edges are inclusive: 5 to 132 is 128 pixels, exactly twice 64, and 10 to 209 is the source's
    // own 200. The parent shows 304 x 224 pixels of the view, so a destination that starts below
    // zero or ends past 303 or 223 is cut.
    const Case cases[] = {
        { "halved", 640, 480, BRect(0, 0, 299, 219) },
        { "the same size", 200, 150, BRect(10, 20, 209, 169) },
        { "doubled", 64, 48, BRect(5, 5, 132, 100) },
        { "stretched past four times", 7, 5, BRect(0, 0, 99, 49) },
        { "odd sizes", 33, 21, BRect(3, 2, 130, 98) },
        { "cut by the parent", 640, 480, BRect(-40, -30, 319, 239) },
        { "past every edge", 50, 40, BRect(-100, -100, 400, 400) },
        { "half a pixel in", 64, 48, BRect(0.5, 0.5, 100.5, 80.5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> shown[2];
        for (int indexed = 0; indexed < 2; indexed++) {
            // A fresh window for each pass, so that nothing drawn by the first can show through in
            // the second.
            TestWindow window;
            BView* parent = window.Add(new BView(BRect(8, 8, 311, 231), "parent", B_FOLLOW_NONE, 0));
            window->Lock();
            parent->AddChild(new IndexedView(BRect(0, 0, 400, 400), c.width, c.height,
                c.destination, indexed == 1));
            window->Unlock();
            window.Draw();
            // Takes the whole window and not just the destination, so pixels that only one of the
            // two ways spills outside it count as well.
            for (int y = 0; y < window.Height(); y++)
                for (int x = 0; x < window.Width(); x++)
                    shown[indexed].push_back(window.Pixel(x, y));
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        // Counts the differences instead of expecting each pixel, which could print up to 76,800
        // failures for one case.
        size_t differ = 0;
        for (size_t i = 0; i < shown[0].size(); i++)
            differ += shown[0][i] != shown[1][i];
        EXPECT_EQ(differ, 0u);
    }
}

TEST(ViewTreeTest, TabMovesTheFocusAlongTheNavigableViewsInTreeOrder)
{
    TestWindow window;
    // Only these views carry B_NAVIGABLE. The plain view must be skipped, and the group, though
    // not navigable itself, must still let Tab reach its children.
    auto navigable = [](const char* name, float top) {
        return new BView(BRect(0, top, 99, top + 9), name, B_FOLLOW_NONE, B_NAVIGABLE);
    };
    BView* first = window.Add(navigable("first", 0));
    window.Add(new BView(BRect(0, 20, 99, 29), "plain", B_FOLLOW_NONE, B_WILL_DRAW));
    BView* group = window.Add(new BView(BRect(0, 40, 199, 99), "group", B_FOLLOW_NONE, 0));
    BView* nested = navigable("nested", 0);
    BView* last = navigable("last", 20);
    window->Lock();
    group->AddChild(nested);
    group->AddChild(last);
    window->Unlock();

    EXPECT_EQ(window->CurrentFocus(), nullptr);
    // Each step starts from the focus the one before it left, so the rows can't be reordered: the
    // fourth Tab wraps from last to first, and the first Shift+Tab wraps back to last.
    const struct {
        uint32 modifiers;
        BView* focus;
    } steps[] = {
        { 0, first }, { 0, nested }, { 0, last }, { 0, first }, // forward, wrapping
        { B_SHIFT_KEY, last }, { B_SHIFT_KEY, nested },       // backward
    };
    for (const auto& step : steps) {
        window.Key(B_TAB, step.modifiers);
        EXPECT_EQ(window->CurrentFocus(), step.focus) << step.focus->Name();
        EXPECT_TRUE(step.focus->IsFocus());
    }
    // Ctrl+Tab is a key for the focus view, not navigation.
    window.Key(B_TAB, B_CONTROL_KEY);
    EXPECT_EQ(window->CurrentFocus(), nested);
}

// Covers both ways out of a window: RemoveChild followed by delete, and delete while still
// attached. A pointer to the view kept as focus or as the drag's target would dangle, and the
// later input and drawing would run into it.
TEST(ViewTreeTest, AViewThatLeavesTheWindowIsForgottenAsFocusAndPointerTarget)
{
    TestWindow window;
    BSlider* kept = window.Add(new BSlider(BRect(10, 10, 209, 59), "kept", "kept: ", nullptr, 0, 10));
    BSlider* removed = window.Add(
        new BSlider(BRect(10, 70, 209, 119), "removed", "removed: ", nullptr, 0, 10));
    window->Lock();
    removed->MakeFocus();
    EXPECT_TRUE(window->RemoveChild(removed));
    EXPECT_EQ(window->CurrentFocus(), nullptr);
    window->Unlock();
    // RemoveChild hands the view back to the caller, so the test has to delete it, and needs no
    // lock now that the window has let it go.
    delete removed;
    window.Key(B_TAB);
    EXPECT_EQ(window->CurrentFocus(), kept) << "only the view left takes the focus";

    // Deleted in the middle of a drag: the rest of the drag goes nowhere.
    BPoint thumb = kept->ThumbFrame().LeftTop();
    // Two pixels in from the thumb's corner, so the press takes hold of the thumb and makes the
    // slider the pointer's target.
    window.Press(kept, BPoint(thumb.x + 2, thumb.y + 2));
    // Read while the slider still exists: the helpers Move and Release convert through the view,
    // so the events after its deletion are built by hand from this point.
    BPoint origin = kept->ConvertToWindow(B_ORIGIN);
    window->Lock();
    // Still attached, so it's deleted under the lock; the checks below expect the destructor to
    // have taken it out of the window.
    delete kept;
    EXPECT_EQ(window->CountChildren(), 0);
    EXPECT_EQ(window->CurrentFocus(), nullptr);
    window->Unlock();
    platform::InputEvent move;
    move.kind = platform::InputEvent::kMouseMoved;
    // Lands where the slider was, at (110, 30) of the window. The release below reuses the event
    // with the same point.
    move.where = BPoint(origin.x + 100, origin.y + 20);
    window.Deliver(move);
    move.kind = platform::InputEvent::kMouseUp;
    window.Deliver(move);
    window.Draw();
}

TEST(ViewTreeTest, InputWaitsWhileAnotherThreadHoldsTheWindowAndKeepsItsOrder)
{
    TestWindow window;
    BSlider* slider = window.Add(
        new BSlider(BRect(10, 10, 209, 59), "slider", "value: ", nullptr, 0, 10));
    window->Lock();
    BRect bar = slider->BarFrame();
    window->Unlock();
    // The middle of the bar stands for 5 in the range 0 to 10.
    BPoint middle(bar.left + bar.Width() / 2, bar.top + 2);

    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread holder([&] {
        window->Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        window->Unlock();
    });
    // Without this wait the input could arrive before the holder has the lock and be handled at
    // once.
    while (!held)
        std::this_thread::yield();

    // This thread plays the UI thread: it must not wait for the lock, and nothing is handled
    // while the other thread holds it.
    window.Click(slider, middle);
    window.Key(B_TAB);
    window.Key(B_RIGHT_ARROW);
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_EQ(window->CurrentFocus(), nullptr);

    release = true;
    // Once the thread has ended the lock is surely free, so the call below can handle what was
    // kept back.
    holder.join();
    platform::DeliverPendingInput(window.Get());
    // Only the right order gives 6: the click sets the value outright, so an arrow key handled
    // before it would leave 5.
    EXPECT_EQ(slider->Value(), 6) << "the click (5), then Tab, then the arrow key";
    EXPECT_EQ(window->CurrentFocus(), slider);
}

} // namespace
