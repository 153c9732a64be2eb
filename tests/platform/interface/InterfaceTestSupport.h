// What the interface tests share: a window that is never shown (its views draw into its
// backing store all the same), input handed to it as the UI thread hands it, and its pixels.
#pragma once

#include "text/Fonts.h"
#include "Input.h"

#include <View.h>
#include <Window.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace interface_test {

class TestWindow {
public:
    explicit TestWindow(BRect frame = BRect(0, 0, 319, 239), uint32 flags = 0)
        : window_(new BWindow(frame, "test", B_TITLED_WINDOW, flags))
    {
    }
    ~TestWindow() { window_->PostMessage(B_QUIT_REQUESTED); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    BWindow* operator->() { return window_; }
    BWindow* Get() { return window_; }

    // Adds the view to the window's top view, with the window locked.
    template <typename V>
    V* Add(V* view)
    {
        window_->Lock();
        window_->AddChild(view);
        window_->Unlock();
        return view;
    }

    void Deliver(platform::InputEvent event) { platform::DeliverInput(window_, event); }

    // Input at a point of the view, as the user gives it.
    void Press(BView* view, BPoint where, uint32 modifiers = 0)
    {
        Deliver(Mouse(platform::InputEvent::kMouseDown, view, where, modifiers));
    }
    void Move(BView* view, BPoint where)
    {
        Deliver(Mouse(platform::InputEvent::kMouseMoved, view, where, 0));
    }
    void Release(BView* view, BPoint where)
    {
        Deliver(Mouse(platform::InputEvent::kMouseUp, view, where, 0));
    }
    void Click(BView* view, BPoint where)
    {
        Press(view, where);
        Release(view, where);
    }
    void Drag(BView* view, BPoint from, BPoint to)
    {
        Press(view, from);
        Move(view, BPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        Move(view, to);
        Release(view, to);
    }
    void Key(char byte, uint32 modifiers = 0)
    {
        platform::InputEvent event;
        event.kind = platform::InputEvent::kKeyDown;
        event.bytes = std::string(1, byte);
        event.modifiers = modifiers;
        Deliver(event);
    }
    void KeyUp()
    {
        platform::InputEvent event;
        event.kind = platform::InputEvent::kKeyUp;
        Deliver(event);
    }

    // The window drawn anew, as 0xAARRGGBB pixels.
    uint32_t PixelAt(BView* view, BPoint where)
    {
        Draw();
        BPoint at = view->ConvertToWindow(where);
        return pixels_[static_cast<size_t>(at.y) * width_ + static_cast<size_t>(at.x)];
    }
    void Draw()
    {
        window_->Lock();
        window_->Invalidate();
        window_->UpdateIfNeeded();
        window_->Unlock();
        platform::ReadWindowPixels(window_, &pixels_, &width_, &height_);
    }
    uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    platform::InputEvent Mouse(platform::InputEvent::Kind kind, BView* view, BPoint where,
        uint32 modifiers)
    {
        platform::InputEvent event;
        event.kind = kind;
        event.where = view->ConvertToWindow(where);
        event.buttons = kind == platform::InputEvent::kMouseUp ? 0u : uint32(B_PRIMARY_MOUSE_BUTTON);
        event.modifiers = modifiers;
        return event;
    }

    BWindow* window_;
    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

inline uint32_t Packed(rgb_color color)
{
    return 0xff000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

} // namespace interface_test
