#include <Looper.h>

#include <AppDefs.h>

BHandler::~BHandler() = default;

status_t BLooper::PostMessage(uint32 command, BHandler*, BHandler*)
{
    if (command == B_QUIT_REQUESTED) {
        Quit();
        return B_OK;
    }
    return B_OK;
}

void BLooper::Quit()
{
    delete this;
}
