// A screen drawn into an X window that someone else made and owns (XScreenSaver's): it is
// never mapped, moved or resized by us, its input is its owner's business, and it may be
// destroyed under us at any time, after which the screen stops drawing and tells the host.
#pragma once

#include "WindowPresenter.h"

struct _XDisplay;

namespace platform {

class ForeignWindowPresenter final : public WindowPresenter {
public:
    // `window` 0 is the display's root window.
    ForeignWindowPresenter(unsigned long window, bool showFrameRate);
    ~ForeignWindowPresenter() override;

private:
    SDL_Window* MakeWindow(const char* title, bool* software, std::string* error) override;
    void ShowWindow() override {}
    void ReleaseWindow() override;
    void WindowEvent(const SDL_Event& event) override;
    bool WindowLost() override;

    bool CheckWindow(std::string* error);

    const unsigned long requested_;
    // The UI thread's own.
    unsigned long xWindow_ = 0;    // the window drawn into, once known
    bool watching_ = false;        // its X errors are ours
    _XDisplay* display_ = nullptr; // SDL's connection to the X server
    long keptEventMask_ = 0;       // what SDL's connection selected on it before us
    bool selected_ = false;
    int keptSysWmState_ = 0;
    bool sysWmEnabled_ = false;
    bool destroyed_ = false;
};

} // namespace platform
