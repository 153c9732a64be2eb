/*
 * Joins a tree of views, the canvas they draw into and a native window, under a lock that its
 * holder may take again. Invalidate only sets a flag; UpdateIfNeeded and DrawIfDirty clear it and
 * draw the tree with the lock held, the first waiting for the lock and the second giving up when
 * it is taken. Quit turns waiting threads away, lets another holder finish and then deletes the
 * window. The platform functions give the host access to the native window and keep process-wide
 * handlers for close clicks and the end of input.
 */
#include <Window.h>

#include <AppDefs.h>
#include <View.h>

#include "Canvas.h"
#include "Input.h"
#include "NativeWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include <platform/Windows.h>

namespace {

// A rectangle's width is the distance from its first pixel to its last, so it covers one more: a
// width of 99 needs 100 pixels.
int Pixels(float length)
{
    return static_cast<int>(std::lround(length)) + 1;
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : frame_(frame)
    , title_(title != nullptr ? title : "")
    , type_(type)
    , flags_(flags)
    , canvas_(std::make_unique<platform::Canvas>(Pixels(frame.Width()), Pixels(frame.Height())))
    , input_(std::make_unique<platform::WindowInput>())
    , top_(new BView(BRect(0, 0, frame.Width(), frame.Height()), "top view", B_FOLLOW_ALL, 0))
    , focus_(nullptr)
    , depth_(0)
    , waiting_(0)
    , quitting_(false)
    , hidden_(true)
    , dirty_(true)
{
    native_ = std::make_unique<platform::NativeWindow>(this, canvas_.get());
    top_->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // From here on, views added to the top view are attached to this window at once.
    top_->SetWindow(this);
}

BWindow::~BWindow()
{
    native_->Close();
    // Deleted in the body, while the members still exist: the views call ViewDetached on this
    // window as they leave it.
    delete top_;
}

void BWindow::Show()
{
    hidden_ = false;
    // Drawn before the native window opens, so that the canvas already holds a picture by then.
    Invalidate();
    UpdateIfNeeded();
    native_->Open(title_, static_cast<int>(frame_.left), static_cast<int>(frame_.top),
        Pixels(frame_.Width()), Pixels(frame_.Height()), (flags_ & B_NOT_RESIZABLE) == 0);
}

void BWindow::Hide()
{
    hidden_ = true;
    native_->Close();
}

bool BWindow::IsHidden() const
{
    return hidden_;
}

bool BWindow::Lock()
{
    std::unique_lock<std::mutex> guard(lockState_);
    std::thread::id self = std::this_thread::get_id();
    // The holder gets in again even while the window is quitting, and owes one Unlock for each
    // success.
    if (owner_ == self) {
        depth_++;
        return true;
    }
    waiting_++;
    // A default thread id belongs to no running thread and stands for a free lock. Quitting ends
    // the wait too, and is checked first below, so a waiter never takes the lock of a window about
    // to be deleted.
    lockReleased_.wait(guard, [&] { return owner_ == std::thread::id() || quitting_; });
    waiting_--;
    if (quitting_) {
        // Quit waits for the last waiter to leave before it deletes the window.
        lockReleased_.notify_all();
        return false;
    }
    owner_ = self;
    depth_ = 1;
    return true;
}

// Like Lock, but gives up after `timeout` microseconds; a negative timeout counts as 0. Quitting
// is reported as B_BAD_VALUE, even when the time has run out as well.
status_t BWindow::LockWithTimeout(bigtime_t timeout)
{
    std::unique_lock<std::mutex> guard(lockState_);
    std::thread::id self = std::this_thread::get_id();
    if (owner_ == self) {
        depth_++;
        return B_OK;
    }
    waiting_++;
    bool free = lockReleased_.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
        [&] { return owner_ == std::thread::id() || quitting_; });
    waiting_--;
    if (quitting_) {
        lockReleased_.notify_all();
        return B_BAD_VALUE;
    }
    if (!free)
        return B_TIMED_OUT;
    owner_ = self;
    depth_ = 1;
    return B_OK;
}

// Never waits for the holder, and so is not counted in waiting_.
bool BWindow::TryLock()
{
    std::lock_guard<std::mutex> guard(lockState_);
    std::thread::id self = std::this_thread::get_id();
    if (owner_ == self) {
        depth_++;
        return true;
    }
    if (owner_ != std::thread::id() || quitting_)
        return false;
    owner_ = self;
    depth_ = 1;
    return true;
}

void BWindow::Unlock()
{
    std::lock_guard<std::mutex> guard(lockState_);
    // Only the holder can let go of the lock.
    if (owner_ != std::this_thread::get_id())
        return;
    // Three nested locks take three calls to let go. All waiters are woken, since Quit waits on
    // the same condition as the lockers and a single wake-up could reach one that cannot go on.
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        lockReleased_.notify_all();
    }
}

bool BWindow::IsLocked() const
{
    std::lock_guard<std::mutex> guard(lockState_);
    return owner_ == std::this_thread::get_id();
}

int32 BWindow::CountLocks() const
{
    std::lock_guard<std::mutex> guard(lockState_);
    return depth_;
}

// Counts the holder once, however deep its nesting: a lock held three deep with two threads
// waiting gives 3.
int32 BWindow::CountLockRequests() const
{
    std::lock_guard<std::mutex> guard(lockState_);
    return waiting_ + (owner_ != std::thread::id() ? 1 : 0);
}

void BWindow::AddChild(BView* child, BView* before)
{
    top_->AddChild(child, before);
    Invalidate();
}

bool BWindow::RemoveChild(BView* child)
{
    bool removed = top_->RemoveChild(child);
    Invalidate();
    return removed;
}

int32 BWindow::CountChildren() const
{
    return top_->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return top_->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    return top_->FindView(name);
}

BRect BWindow::Frame() const
{
    return frame_;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, frame_.Width(), frame_.Height());
}

void BWindow::ResizeTo(float width, float height)
{
    // The frame, the canvas and the top view must agree on the size. The top view has no parent to
    // follow, so it is resized here, and its children follow it by their resizing modes.
    frame_.right = frame_.left + width;
    frame_.bottom = frame_.top + height;
    canvas_->Resize(Pixels(width), Pixels(height));
    top_->ResizeTo(width, height);
    Invalidate();
}

void BWindow::MoveTo(float x, float y)
{
    frame_.OffsetTo(x, y);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    native_->SetSizeLimits(Pixels(minWidth), Pixels(maxWidth), Pixels(minHeight),
        Pixels(maxHeight));
}

void BWindow::SetTitle(const char* title)
{
    title_ = title != nullptr ? title : "";
    native_->SetTitle(title_);
}

void BWindow::Invalidate()
{
    dirty_ = true;
}

void BWindow::UpdateIfNeeded()
{
    if (!Lock())
        return;
    // The flag is cleared before drawing, so an Invalidate that arrives meanwhile sets it again
    // and leads to another pass instead of being lost.
    if (dirty_.exchange(false))
        top_->DrawTree();
    Unlock();
}

void BWindow::DrawIfDirty()
{
    // The UI thread must never wait for a window that another thread holds locked while it
    // waits for the UI thread: it tries, and draws at a later turn instead.
    if (!dirty_ || !TryLock())
        return;
    // Asked again under the lock: another thread may have drawn since the check above.
    if (dirty_.exchange(false)) {
        top_->DrawTree();
        native_->PlaceEmbeddedWindows();
    }
    Unlock();
}

namespace platform {

namespace {
// Guards both handlers below.
std::mutex gCloseLock;
std::function<void(BWindow*)> gCloseHandler;
std::function<void(BWindow*)> gInputEndedHandler;
} // namespace

void SetInputEndedHandler(std::function<void(BWindow*)> handler)
{
    std::lock_guard<std::mutex> guard(gCloseLock);
    gInputEndedHandler = std::move(handler);
}

void NotifyInputEnded(BWindow* window)
{
    // The handler is copied under the lock and called without it, so that it may set a handler
    // itself without a deadlock.
    std::function<void(BWindow*)> handler;
    {
        std::lock_guard<std::mutex> guard(gCloseLock);
        handler = gInputEndedHandler;
    }
    if (handler)
        handler(window);
}

// The window must not be null here.
unsigned long XWindowOf(BWindow* window)
{
    return window->native_->XWindowId();
}

// Returns 0 with a reason in `error` when the view is null or in no window; `error` must point to
// a string.
unsigned long EmbedXWindow(BView* view, std::string* error)
{
    BWindow* window = view != nullptr ? view->Window() : nullptr;
    if (window == nullptr) {
        *error = "the view is in no window";
        return 0;
    }
    return window->native_->EmbedXWindow(view, error);
}

void SetWindowCloseHandler(std::function<void(BWindow*)> handler)
{
    std::lock_guard<std::mutex> guard(gCloseLock);
    gCloseHandler = std::move(handler);
}

void FloatAsDialog(BWindow* window)
{
    if (window != nullptr)
        window->native_->SetFloating(true);
}

bool IsWindowOnScreen(BWindow* window)
{
    return window != nullptr && window->native_->IsOpen();
}

std::string WindowError(BWindow* window)
{
    return window != nullptr ? window->native_->OpenError() : "";
}

// False means a null window, and the outputs are then left as they were.
bool ReadWindowPixels(BWindow* window, std::vector<uint32_t>* pixels, int* width, int* height)
{
    if (window == nullptr)
        return false;
    window->BackingStore().Snapshot(pixels, width, height);
    return true;
}

} // namespace platform

// The window is deleted by its owner, on its own thread, never inside the UI thread's event
// handling: the host's handler hears of the click and decides.
void BWindow::ClosedByUser()
{
    // Copied so that the call runs without gCloseLock held. With no handler set, the click has no
    // effect.
    std::function<void(BWindow*)> handler;
    {
        std::lock_guard<std::mutex> guard(platform::gCloseLock);
        handler = platform::gCloseHandler;
    }
    if (handler)
        handler(this);
}

// Agrees unless a subclass says otherwise. Quit does not ask it.
bool BWindow::QuitRequested()
{
    return true;
}

// May be called with or without the lock held by the calling thread. The window must have been
// made with new, and no pointer to it may be used afterwards.
void BWindow::Quit()
{
    {
        std::unique_lock<std::mutex> guard(lockState_);
        std::thread::id self = std::this_thread::get_id();
        quitting_ = true;
        lockReleased_.notify_all();
        // Another holder finishes what it does with the window first; the threads waiting
        // for the lock wake up, see it quitting and leave without it.
        lockReleased_.wait(guard, [&] {
            return waiting_ == 0 && (owner_ == std::thread::id() || owner_ == self);
        });
    }
    // The guard's block has ended by now: the mutex is a member, and has to be unlocked before it
    // goes with the window.
    delete this;
}
