// The keyboard and the pointer taken for a full-screen window on X, the way X screen savers
// take them: the window is override-redirect, so no window manager gives it the focus, and
// keys or clicks would otherwise go to whatever window had them before.
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// Tries once to take whichever of the keyboard and the pointer is not held yet. Another
// client may hold one for a moment (an open menu): the caller tries again later. Empty when
// both are held; else what is missing and why, in words for the user.
class XInputGrab {
public:
    std::string TryGrab(SDL_Window* window);
    // Gives back what is held, while the window still exists.
    void Release(SDL_Window* window);
    bool Complete() const { return keyboard_ && pointer_; }

private:
    bool keyboard_ = false;
    bool pointer_ = false;
};

} // namespace platform
