/*
 * Adds full screen to BWindow: the request is remembered for IsFullScreen and handed to the native
 * window, which carries it out.
 */
#include <DirectWindow.h>

#include "NativeWindow.h"

BDirectWindow::BDirectWindow(BRect frame, const char* title, window_type type, uint32 flags,
    uint32 workspace)
    : BWindow(frame, title, type, flags, workspace)
    , fullScreen_(false)
{
}

BDirectWindow::~BDirectWindow() = default;

status_t BDirectWindow::SetFullScreen(bool enable)
{
    fullScreen_ = enable;
    Native().SetFullScreen(enable);
    return B_OK;
}

bool BDirectWindow::IsFullScreen() const
{
    return fullScreen_;
}
