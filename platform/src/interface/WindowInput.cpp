// How a window takes input: the view under the pointer gets the press, the view that got the
// press gets the moves and the release, the focus view gets the keys, and Tab moves the
// focus along the navigable views.
#include "Input.h"
#include "NativeWindow.h"

#include <View.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Dispatch stores the modifiers of the event it is about to handle here, so modifiers() answers
// for that event and not for the keyboard's present state. Relaxed order is enough, as the value
// stands alone and no other data depends on it.
std::atomic<uint32> gModifiers { 0 };

// All four edges count as inside, as a BRect names its last pixel: a rect from 0 to 9 is ten
// pixels wide and holds x = 9.
bool Contains(BRect rect, BPoint point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top
        && point.y <= rect.bottom;
}

uint32 Modifiers(Uint16 mod)
{
    uint32 modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= B_SHIFT_KEY;
    if (mod & KMOD_CTRL)
        modifiers |= B_CONTROL_KEY;
    // Alt acts as the command key and the GUI key as the option key. Each KMOD mask covers the
    // left and the right key; Caps Lock and Num Lock are dropped.
    if (mod & KMOD_ALT)
        modifiers |= B_COMMAND_KEY;
    if (mod & KMOD_GUI)
        modifiers |= B_OPTION_KEY;
    return modifiers;
}

// Translates the one button that changed. 0 means a button without a counterpart, and
// TranslateEvent drops such an event.
uint32 Button(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return B_PRIMARY_MOUSE_BUTTON;
    case SDL_BUTTON_RIGHT:
        return B_SECONDARY_MOUSE_BUTTON;
    case SDL_BUTTON_MIDDLE:
        return B_TERTIARY_MOUSE_BUTTON;
    default:
        return 0;
    }
}

// Unlike Button, this takes SDL's mask of all the buttons held during a move, so several bits may
// be set in the result.
uint32 Buttons(Uint32 state)
{
    uint32 buttons = 0;
    if (state & SDL_BUTTON_LMASK)
        buttons |= B_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_RMASK)
        buttons |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK)
        buttons |= B_TERTIARY_MOUSE_BUTTON;
    return buttons;
}

// The key as the byte a view receives; 0 for keys that have none.
char KeyByte(SDL_Keycode key, uint32 modifiers)
{
    // These keys come before the range test below, which would turn them away: Tab, Return, Escape
    // and Backspace lie under 0x20, Delete is 0x7f, and SDL numbers the arrows far above.
    switch (key) {
    case SDLK_TAB:
        return B_TAB;
    case SDLK_LEFT:
        return B_LEFT_ARROW;
    case SDLK_RIGHT:
        return B_RIGHT_ARROW;
    case SDLK_UP:
        return B_UP_ARROW;
    case SDLK_DOWN:
        return B_DOWN_ARROW;
    case SDLK_HOME:
        return B_HOME;
    case SDLK_END:
        return B_END;
    case SDLK_PAGEUP:
        return B_PAGE_UP;
    case SDLK_PAGEDOWN:
        return B_PAGE_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return B_ENTER;
    case SDLK_ESCAPE:
        return B_ESCAPE;
    case SDLK_BACKSPACE:
        return B_BACKSPACE;
    case SDLK_DELETE:
        return B_DELETE;
    default:
        break;
    }
    // Only printable ASCII is left to pass, so the cast below loses nothing. A key such as é
    // (0xe9) yields 0.
    if (key < 0x20 || key > 0x7e)
        return 0;
    // IsCloseKey compares with a lower case 'w' and so depends on shortcuts staying unchanged
    // here.
    char byte = static_cast<char>(key);
    // Letters come lower case; with Shift alone they are typed in capitals. Shortcuts keep
    // the lower case letter.
    if (byte >= 'a' && byte <= 'z' && (modifiers & B_SHIFT_KEY)
        && !(modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)))
        byte = static_cast<char>(byte - 'a' + 'A');
    return byte;
}

// Parents come before their children and siblings in child order, which makes this the Tab order.
// Views that are not navigable are still searched for navigable children; the starting view itself
// is not added.
void CollectNavigable(BView* view, std::vector<BView*>* order)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        if (child->Flags() & B_NAVIGABLE)
            order->push_back(child);
        CollectNavigable(child, order);
    }
}

} // namespace

void SetCurrentModifiers(uint32 modifiers)
{
    gModifiers.store(modifiers, std::memory_order_relaxed);
}

// False means the event is for another window or has no use here, and input is then untouched. On
// success only the fields that matter to the kind are written, so the caller should pass a fresh
// InputEvent.
bool TranslateEvent(const SDL_Event& event, uint32_t windowID, InputEvent* input)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != windowID || Button(event.button.button) == 0)
            return false;
        input->kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::kMouseDown
                                                        : InputEvent::kMouseUp;
        input->where = BPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        input->buttons = Button(event.button.button);
        input->clicks = event.button.clicks;
        // SDL's mouse events carry no modifiers, so the keyboard is asked; key events bring their
        // own.
        input->modifiers = Modifiers(SDL_GetModState());
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != windowID)
            return false;
        input->kind = InputEvent::kMouseMoved;
        input->where = BPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        input->buttons = Buttons(event.motion.state);
        input->modifiers = Modifiers(SDL_GetModState());
        return true;
    case SDL_KEYDOWN: {
        if (event.key.windowID != windowID)
            return false;
        uint32 modifiers = Modifiers(event.key.keysym.mod);
        char byte = KeyByte(event.key.keysym.sym, modifiers);
        if (byte == 0)
            return false;
        input->kind = InputEvent::kKeyDown;
        input->bytes = std::string(1, byte);
        input->modifiers = modifiers;
        return true;
    }
    case SDL_KEYUP:
        if (event.key.windowID != windowID)
            return false;
        // A release passes even for a key without a byte, such as Shift: Dispatch still takes over
        // its modifiers, and DeliverPendingInput still reports the end of the input.
        input->kind = InputEvent::kKeyUp;
        input->modifiers = Modifiers(event.key.keysym.mod);
        return true;
    default:
        return false;
    }
}

void DeliverInput(BWindow* window, const InputEvent& event)
{
    {
        // Queued before any attempt to deliver, so the event keeps its place and is not lost if
        // the window is busy. The guard must end before DeliverPendingInput, which takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(window->input_->lock);
        window->input_->pending.push_back(event);
    }
    DeliverPendingInput(window);
}

void DeliverPendingInput(BWindow* window)
{
    WindowInput& input = *window->input_;
    {
        std::lock_guard<std::mutex> guard(input.lock);
        if (input.pending.empty())
            return;
    }
    // Never waits for a thread that holds the window: the events stay queued for a later call.
    if (!window->TryLock())
        return;
    for (;;) {
        InputEvent event;
        {
            // Held only while one event is taken, not during Dispatch, so more events can be
            // queued while a view's hook runs; this loop then picks them up.
            std::lock_guard<std::mutex> guard(input.lock);
            if (input.pending.empty())
                break;
            event = std::move(input.pending.front());
            input.pending.pop_front();
        }
        window->Dispatch(event);
        if (event.kind == InputEvent::kMouseUp || event.kind == InputEvent::kKeyUp)
            NotifyInputEnded(window);
    }
    // Read and cleared under the window lock, so one request closes once. Events queued behind the
    // close key have been dispatched by now.
    bool close = std::exchange(input.closeRequested, false);
    window->Unlock();
    // As for the close button: the window is not locked while its close is handled.
    if (close)
        window->ClosedByUser();
}

} // namespace platform

uint32 modifiers()
{
    return platform::gModifiers.load(std::memory_order_relaxed);
}

using platform::InputEvent;

// Runs with the window locked by DeliverPendingInput. Points arrive in window coordinates and are
// converted for the view that receives them.
void BWindow::Dispatch(const InputEvent& event)
{
    platform::SetCurrentModifiers(event.modifiers);
    platform::WindowInput& input = *input_;
    switch (event.kind) {
    case InputEvent::kResized:
        // Sizes count from zero, like BRect: 640 pixels across make a width of 639.
        ResizeTo(static_cast<float>(event.width - 1), static_cast<float>(event.height - 1));
        break;
    case InputEvent::kMouseDown: {
        BView* view = ViewAt(event.where);
        // Set before the hook: if MouseDown takes the view out of the window, ViewDetached can
        // clear the pointer, whereas setting it afterwards would keep a detached view.
        input.tracking = view;
        view->MouseDown(view->ConvertFromWindow(event.where));
        break;
    }
    case InputEvent::kMouseMoved: {
        // During a press no view is entered or left and hovered stays as it was; the first move
        // after the release brings it up to date.
        if (BView* view = input.tracking) {
            BPoint where = view->ConvertFromWindow(event.where);
            view->MouseMoved(where,
                platform::Contains(view->Bounds(), where) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW,
                nullptr);
            break;
        }
        BView* view = ViewAt(event.where);
        if (view != input.hovered) {
            // A hook may take views out of the window; each pointer is read again after it.
            if (BView* left = input.hovered) {
                input.hovered = nullptr;
                left->MouseMoved(left->ConvertFromWindow(event.where), B_EXITED_VIEW, nullptr);
            }
            view = ViewAt(event.where);
            input.hovered = view;
            view->MouseMoved(view->ConvertFromWindow(event.where), B_ENTERED_VIEW, nullptr);
        } else {
            view->MouseMoved(view->ConvertFromWindow(event.where), B_INSIDE_VIEW, nullptr);
        }
        break;
    }
    case InputEvent::kMouseUp: {
        // Without a tracked view, for instance because it was detached since the press, the
        // release goes to the view under the pointer.
        BView* view = input.tracking != nullptr ? input.tracking : ViewAt(event.where);
        input.tracking = nullptr;
        view->MouseUp(view->ConvertFromWindow(event.where));
        break;
    }
    case InputEvent::kKeyDown:
        if (IsCloseKey(event)) {
            input.closeRequested = true;
            break;
        }
        // Tab with Ctrl or Alt is not navigation and goes on to the focus view.
        if (event.bytes.size() == 1 && event.bytes[0] == B_TAB
            && !(event.modifiers & (B_CONTROL_KEY | B_COMMAND_KEY))) {
            Navigate(!(event.modifiers & B_SHIFT_KEY));
            break;
        }
        if (focus_ != nullptr)
            focus_->KeyDown(event.bytes.c_str(), static_cast<int32>(event.bytes.size()));
        break;
    case InputEvent::kKeyUp:
        break;
    }
}

// Ctrl+W closes a window as on any desktop; Escape closes one that asks for it.
bool BWindow::IsCloseKey(const InputEvent& event) const
{
    if (event.bytes.size() != 1)
        return false;
    // Compared as a whole set, so Ctrl+Shift+W does not close the window, nor does Shift+Escape.
    uint32 held = event.modifiers & (B_SHIFT_KEY | B_CONTROL_KEY | B_COMMAND_KEY | B_OPTION_KEY);
    if (event.bytes[0] == 'w' && held == B_CONTROL_KEY)
        return true;
    return event.bytes[0] == B_ESCAPE && held == 0 && (flags_ & B_CLOSE_ON_ESCAPE) != 0;
}

void BWindow::Navigate(bool forward)
{
    std::vector<BView*> order;
    // Collected anew for each Tab, so views added or removed since the last one are accounted for.
    platform::CollectNavigable(top_, &order);
    if (order.empty())
        return;
    size_t count = order.size();
    auto found = std::find(order.begin(), order.end(), focus_);
    BView* next;
    // No focus, or focus on a view that is not navigable: start from the end that the direction
    // leads away from.
    if (found == order.end()) {
        next = forward ? order.front() : order.back();
    } else {
        size_t index = static_cast<size_t>(found - order.begin());
        // Going back adds count - 1, since an unsigned index cannot drop below zero. With three
        // views, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
        next = order[(index + (forward ? 1 : count - 1)) % count];
    }
    next->MakeFocus(true);
}

// The deepest view under the point; the top view where no other is. Later children lie over
// earlier ones.
BView* BWindow::ViewAt(BPoint where) const
{
    // The result is never null, even for a point outside the top view; Dispatch relies on that.
    BView* view = top_;
    for (;;) {
        BView* hit = nullptr;
        for (int32 i = view->CountChildren() - 1; i >= 0 && hit == nullptr; i--) {
            BView* child = view->ChildAt(i);
            // Frame() and the point are both in the coordinates of view. After a hit the point
            // moves into the child's: (50, 40) in a child at (30, 20) becomes (20, 20).
            if (platform::Contains(child->Frame(), where))
                hit = child;
        }
        if (hit == nullptr)
            return view;
        where = BPoint(where.x - hit->Frame().left, where.y - hit->Frame().top);
        view = hit;
    }
}

void BWindow::SetFocus(BView* view)
{
    if (focus_ == view)
        return;
    BView* old = focus_;
    // Changed before the old view is told, so whatever runs in its MakeFocus(false) already finds
    // the new focus. A null view leaves the window without focus, and Dispatch then drops plain
    // keys.
    focus_ = view;
    if (old != nullptr)
        old->MakeFocus(false);
    Invalidate();
}

// Drops the window's pointers to a view that leaves, so that later events cannot reach it. Only
// this very view is compared, not its children.
void BWindow::ViewDetached(BView* view)
{
    if (focus_ == view)
        focus_ = nullptr;
    if (input_->tracking == view)
        input_->tracking = nullptr;
    if (input_->hovered == view)
        input_->hovered = nullptr;
    native_->ForgetEmbedded(view);
}
