// The base class of class-based screen-saver modules. A host loads the module, calls its
// exported instantiate_screen_saver and drives the returned object through this table.
#pragma once

#include <Image.h>
#include <SupportDefs.h>

class BMessage;
class BView;

struct direct_buffer_info;

class BScreenSaver {
public:
    BScreenSaver(BMessage* archive, image_id thisImage);
    virtual ~BScreenSaver();

    virtual status_t InitCheck();

    virtual status_t StartSaver(BView* view, bool preview);
    virtual void StopSaver();

    virtual void Draw(BView* view, int32 frame);

    virtual void DirectConnected(direct_buffer_info* info);
    virtual void DirectDraw(int32 frame);

    virtual void StartConfig(BView* configView);
    virtual void StopConfig();

    virtual void SupplyInfo(BMessage* info) const;
    virtual void ModulesChanged(const BMessage* info);

    virtual status_t SaveState(BMessage* into) const;

    void SetTickSize(bigtime_t tickSize);
    bigtime_t TickSize() const;
    void SetLoop(int32 onCount, int32 offCount);
    int32 LoopOnCount() const;
    int32 LoopOffCount() const;

private:
    virtual void ReservedScreenSaver1();
    virtual void ReservedScreenSaver2();
    virtual void ReservedScreenSaver3();
    virtual void ReservedScreenSaver4();
    virtual void ReservedScreenSaver5();
    virtual void ReservedScreenSaver6();
    virtual void ReservedScreenSaver7();
    virtual void ReservedScreenSaver8();

    bigtime_t tickSize_;
    int32 loopOnCount_;
    int32 loopOffCount_;
};

// The entry point a module exports, unmangled.
typedef BScreenSaver* (*instantiate_screen_saver_func)(BMessage* archive, image_id image);
