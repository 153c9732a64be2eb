// The part of a looper that the module uses: posting a message to it.
#pragma once

#include <SupportDefs.h>

class BHandler {
public:
    virtual ~BHandler();
};

class BLooper : public BHandler {
public:
    // Delivers the command to the looper. B_QUIT_REQUESTED closes it, and it then deletes
    // itself: the caller must not use it afterwards.
    virtual status_t PostMessage(uint32 command, BHandler* handler = nullptr,
        BHandler* replyTo = nullptr);

protected:
    // Closes the looper in answer to B_QUIT_REQUESTED. The default deletes it.
    virtual void Quit();
};
