#include "ScreenSaver.h"

#include "Threads.h"

#include <AppDefs.h>
#include <WindowScreen.h>

ScreenSaver::ScreenSaver(unsigned long space, long* error)
    : screen_(nullptr)
    , drawThread_(nullptr)
    , cycleThread_(nullptr)
{
    status_t status = B_ERROR;
    screen_ = new BWindowScreen("saver screen", static_cast<uint32>(space), &status, false);
    if (error != nullptr)
        *error = status;
    if (status != B_OK) {
        // The screen closes and releases itself.
        screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        screen_ = nullptr;
        return;
    }

    screen_->Show();
    cycleThread_ = new CycleThread(screen_);
    drawThread_ = new DrawThread(screen_, cycleThread_);
}

ScreenSaver::~ScreenSaver()
{
    // The drawing thread writes the cycler's flag, and both use the screen: stop in this order.
    delete drawThread_;
    delete cycleThread_;
    if (screen_ != nullptr)
        screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
}
