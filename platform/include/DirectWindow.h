// A window that can also take the whole screen.
#pragma once

#include <Window.h>

class BDirectWindow : public BWindow {
public:
    BDirectWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = 0);

    status_t SetFullScreen(bool enable);
    bool IsFullScreen() const;

protected:
    ~BDirectWindow() override;

private:
    bool fullScreen_;
};
