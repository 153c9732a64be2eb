/*
 * Handles a quit request inside PostMessage itself; the default Quit deletes the looper, so it
 * must be heap-allocated.
 */
#include <Looper.h>

#include <AppDefs.h>

BHandler::~BHandler() = default;

status_t BLooper::PostMessage(uint32 command, BHandler*, BHandler*)
{
    if (command == B_QUIT_REQUESTED && QuitRequested())
        Quit();
    return B_OK;
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::Quit()
{
    delete this;
}
