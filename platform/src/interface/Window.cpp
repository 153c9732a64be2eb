#include <Window.h>

#include <AppDefs.h>
#include <View.h>

#include "Canvas.h"
#include "NativeWindow.h"

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include <platform/Windows.h>

namespace {

const rgb_color kPanelGrey = { 216, 216, 216, 255 };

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
    , top_(new BView(BRect(0, 0, frame.Width(), frame.Height()), "top view", B_FOLLOW_ALL, 0))
    , lockDepth_(0)
    , hidden_(true)
    , dirty_(true)
{
    native_ = std::make_unique<platform::NativeWindow>(this, canvas_.get());
    top_->SetViewColor(kPanelGrey);
    top_->SetWindow(this);
}

BWindow::~BWindow()
{
    native_->Close();
    delete top_;
}

void BWindow::Show()
{
    hidden_ = false;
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
    lock_.lock();
    lockDepth_++;
    return true;
}

void BWindow::Unlock()
{
    lockDepth_--;
    lock_.unlock();
}

bool BWindow::IsLocked() const
{
    if (!lock_.try_lock())
        return false;
    bool locked = lockDepth_ > 0;
    lock_.unlock();
    return locked;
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
    frame_.right = frame_.left + width;
    frame_.bottom = frame_.top + height;
    canvas_->Resize(Pixels(width), Pixels(height));
    top_->ResizeTo(width, height);
    Invalidate();
}

void BWindow::ResizedByUser(int width, int height)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ResizeTo(static_cast<float>(width - 1), static_cast<float>(height - 1));
}

void BWindow::MoveTo(float x, float y)
{
    frame_.OffsetTo(x, y);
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
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (dirty_.exchange(false))
        top_->DrawTree();
}

void BWindow::DrawIfDirty()
{
    // The UI thread must never wait for a window that another thread holds locked while it
    // waits for the UI thread: it tries, and draws at a later turn instead.
    if (!dirty_ || !lock_.try_lock())
        return;
    if (dirty_.exchange(false))
        top_->DrawTree();
    lock_.unlock();
}

namespace platform {

namespace {
std::mutex gCloseLock;
std::function<void(BWindow*)> gCloseHandler;
} // namespace

void SetWindowCloseHandler(std::function<void(BWindow*)> handler)
{
    std::lock_guard<std::mutex> guard(gCloseLock);
    gCloseHandler = std::move(handler);
}

bool IsWindowOnScreen(BWindow* window)
{
    return window != nullptr && window->native_->IsOpen();
}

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
    std::function<void(BWindow*)> handler;
    {
        std::lock_guard<std::mutex> guard(platform::gCloseLock);
        handler = platform::gCloseHandler;
    }
    if (handler)
        handler(this);
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::Quit()
{
    delete this;
}
