// The part of a looper that the module uses: posting a message to it.
#pragma once

#include <AppDefs.h>
#include <SupportDefs.h>

class BHandler {
public:
    virtual ~BHandler();
};

class BLooper : public BHandler {
public:
    // Delivers the command to the looper. B_QUIT_REQUESTED closes it unless QuitRequested
    // refuses, and it then deletes itself: the caller must not use it afterwards.
    virtual status_t PostMessage(uint32 command, BHandler* handler = nullptr,
        BHandler* replyTo = nullptr);

    // Whether the looper agrees to close. The default agrees.
    virtual bool QuitRequested();

protected:
    // Closes the looper in answer to B_QUIT_REQUESTED. The default deletes it.
    virtual void Quit();
};
