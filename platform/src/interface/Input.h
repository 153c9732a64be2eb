// Input for the platform's windows: SDL's events as the window's own, and how a window takes
// them. Everything here runs on the UI thread (or, in tests, on the one thread that plays
// its part).
#pragma once

#include <Point.h>
#include <SupportDefs.h>

#include <SDL.h>

#include <deque>
#include <mutex>
#include <string>

class BView;
class BWindow;

namespace platform {

struct InputEvent {
    enum Kind {
        kMouseDown,
        kMouseUp,
        kMouseMoved,
        kKeyDown,
        // A key let go: the end of what the key did, for the input-ended handler only.
        kKeyUp,
        // The user gave the window a new size, in pixels.
        kResized,
    };
    Kind kind = kMouseMoved;
    BPoint where;         // window coordinates
    uint32 buttons = 0;   // B_PRIMARY_MOUSE_BUTTON ...
    int32 clicks = 1;
    std::string bytes;    // the key: its character, or B_TAB, B_LEFT_ARROW ...
    uint32 modifiers = 0; // B_SHIFT_KEY ...
    int width = 0;
    int height = 0;
};

// The SDL event as input for the window whose SDL id is `windowID`; false for events of
// other windows and for those that are not input.
bool TranslateEvent(const SDL_Event& event, uint32_t windowID, InputEvent* input);

// Hands the event to the window. It is handled at once, with the window locked, unless
// another thread holds the lock: then it waits, behind those before it, until a later
// DeliverPendingInput finds the lock free. The UI thread never waits for a window's lock.
void DeliverInput(BWindow* window, const InputEvent& event);
void DeliverPendingInput(BWindow* window);

// Calls the host's input-ended handler (platform/Windows.h). With the window locked.
void NotifyInputEnded(BWindow* window);

// What a window keeps of its input between events.
struct WindowInput {
    std::mutex lock; // guards `pending` only
    std::deque<InputEvent> pending;
    BView* tracking = nullptr; // the view that took the button press, until its release
    BView* hovered = nullptr;  // the view under the pointer, while no button is held
    bool closeRequested = false; // a close key was pressed: the window's close follows
};

// The modifiers of the event being handled, for modifiers().
void SetCurrentModifiers(uint32 modifiers);

} // namespace platform
