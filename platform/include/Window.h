// A window on the desktop: a frame, a title, and a tree of views drawn into the window's
// backing store, which the UI thread shows in a real window once the window is shown.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class BView;
class BWindow;

namespace platform {
class Canvas;
class NativeWindow;
struct InputEvent;
struct WindowInput;
bool IsWindowOnScreen(BWindow* window);
void FloatAsDialog(BWindow* window);
std::string WindowError(BWindow* window);
unsigned long EmbedXWindow(BView* view, std::string* error);
unsigned long XWindowOf(BWindow* window);
void DeliverInput(BWindow* window, const InputEvent& event);
void DeliverPendingInput(BWindow* window);
}

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = 0);

    void Show();
    void Hide();
    bool IsHidden() const;

    // The window lock: recursive, held by one thread at a time. Lock waits for it, and
    // answers false (without the lock) once the window is quitting: a thread that waits for
    // a window that another thread closes is let go rather than handed a window that is
    // about to be deleted.
    bool Lock();
    // Lock with a limit on the wait: B_OK with the lock, B_TIMED_OUT when another thread
    // held it all that time, B_BAD_VALUE once the window is quitting. For a thread that
    // draws from outside the window's own while the holder may be waiting for it.
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    // Whether the calling thread holds the lock.
    bool IsLocked() const;
    // How often the holder has taken the lock; how many threads hold it or wait for it.
    int32 CountLocks() const;
    int32 CountLockRequests() const;

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;

    // The view that has the keyboard focus, or null.
    BView* CurrentFocus() const { return focus_; }

    BRect Frame() const;
    BRect Bounds() const;
    void ResizeTo(float width, float height);
    void MoveTo(float x, float y);
    // The sizes (as Width and Height of the frame) between which the user may resize it.
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    const char* Title() const { return title_.c_str(); }
    void SetTitle(const char* title);

    // Draws what has been invalidated, now.
    void UpdateIfNeeded();
    // Marks the whole window for drawing; the UI thread draws it soon.
    void Invalidate();

    // Closing: QuitRequested may refuse; Quit closes and deletes the window. Quit waits until
    // no other thread holds the lock, and lets go the threads waiting for it.
    bool QuitRequested() override;
    void Quit() override;

    // The platform's side, for views and hosts.
    platform::Canvas& BackingStore() { return *canvas_; }
    BView* TopView() const { return top_; }

protected:
    ~BWindow() override;

    // The native window, for BDirectWindow and the kit's own windows.
    platform::NativeWindow& Native() { return *native_; }

    // The user clicked the window's close button (on the UI thread, the window not locked).
    // By default the host's handler decides (platform/Windows.h).
    virtual void ClosedByUser();

private:
    friend class BView;
    friend class platform::NativeWindow;
    friend bool platform::IsWindowOnScreen(BWindow* window);
    friend void platform::FloatAsDialog(BWindow* window);
    friend std::string platform::WindowError(BWindow* window);
    friend unsigned long platform::EmbedXWindow(BView* view, std::string* error);
    friend unsigned long platform::XWindowOf(BWindow* window);
    friend void platform::DeliverInput(BWindow* window, const platform::InputEvent& event);
    friend void platform::DeliverPendingInput(BWindow* window);

    void DrawIfDirty();
    // The lock without waiting: false when another thread holds it or the window quits.
    bool TryLock();

    // Input, on the UI thread (WindowInput.cpp).
    void Dispatch(const platform::InputEvent& event);
    bool IsCloseKey(const platform::InputEvent& event) const;
    void Navigate(bool forward);
    BView* ViewAt(BPoint where) const;
    void SetFocus(BView* view);
    void ViewDetached(BView* view);

    BRect frame_;
    std::string title_;
    window_type type_;
    uint32 flags_;
    std::unique_ptr<platform::Canvas> canvas_;
    std::unique_ptr<platform::NativeWindow> native_;
    std::unique_ptr<platform::WindowInput> input_;
    BView* top_;
    BView* focus_;

    mutable std::mutex lockState_;
    std::condition_variable lockReleased_;
    std::thread::id owner_;
    int32 depth_;
    int32 waiting_;
    bool quitting_;

    std::atomic<bool> hidden_;
    std::atomic<bool> dirty_;
};
