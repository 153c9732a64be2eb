// A window on the desktop: a frame, a title, and a tree of views drawn into the window's
// backing store, which the UI thread shows in a real window once the window is shown.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class BView;
class BWindow;

namespace platform {
class Canvas;
class NativeWindow;
bool IsWindowOnScreen(BWindow* window);
}

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = 0);

    void Show();
    void Hide();
    bool IsHidden() const;

    // The window lock: recursive, held by one thread at a time.
    bool Lock();
    void Unlock();
    bool IsLocked() const;

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;

    BRect Frame() const;
    BRect Bounds() const;
    void ResizeTo(float width, float height);
    void MoveTo(float x, float y);
    const char* Title() const { return title_.c_str(); }
    void SetTitle(const char* title);

    // Draws what has been invalidated, now.
    void UpdateIfNeeded();
    // Marks the whole window for drawing; the UI thread draws it soon.
    void Invalidate();

    // Closing: QuitRequested may refuse; Quit closes and deletes the window.
    bool QuitRequested() override;
    void Quit() override;

    // The platform's side, for views and hosts.
    platform::Canvas& BackingStore() { return *canvas_; }
    BView* TopView() const { return top_; }

protected:
    ~BWindow() override;

    // The native window, for BDirectWindow.
    platform::NativeWindow& Native() { return *native_; }

private:
    friend class platform::NativeWindow;
    friend bool platform::IsWindowOnScreen(BWindow* window);
    void ResizedByUser(int width, int height);
    void ClosedByUser();
    void DrawIfDirty();

    BRect frame_;
    std::string title_;
    window_type type_;
    uint32 flags_;
    std::unique_ptr<platform::Canvas> canvas_;
    std::unique_ptr<platform::NativeWindow> native_;
    BView* top_;
    mutable std::recursive_mutex lock_;
    std::atomic<int> lockDepth_;
    std::atomic<bool> hidden_;
    std::atomic<bool> dirty_;
};
