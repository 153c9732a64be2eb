/*
 * Default behaviour for screen savers: the hooks do nothing, so a saver overrides just those it
 * needs, and the tick size and loop counts are plain values kept between setter and getter.
 */
#include <ScreenSaver.h>

// The tick is in microseconds, so 50000 makes 20 ticks a second. Both arguments are ignored here;
// a saver that wants its saved settings reads them from the message itself.
BScreenSaver::BScreenSaver(BMessage*, image_id)
    : tickSize_(50000)
    , loopOnCount_(0)
    , loopOffCount_(0)
{
}

BScreenSaver::~BScreenSaver() = default;

status_t BScreenSaver::InitCheck()
{
    return B_OK;
}

status_t BScreenSaver::StartSaver(BView*, bool)
{
    return B_OK;
}

void BScreenSaver::StopSaver()
{
}

void BScreenSaver::Draw(BView*, int32)
{
}

void BScreenSaver::DirectConnected(direct_buffer_info*)
{
}

void BScreenSaver::DirectDraw(int32)
{
}

void BScreenSaver::StartConfig(BView*)
{
}

void BScreenSaver::StopConfig()
{
}

void BScreenSaver::SupplyInfo(BMessage*) const
{
}

void BScreenSaver::ModulesChanged(const BMessage*)
{
}

// The default reports an error because it has put nothing into the message.
status_t BScreenSaver::SaveState(BMessage*) const
{
    return B_ERROR;
}

void BScreenSaver::SetTickSize(bigtime_t tickSize)
{
    tickSize_ = tickSize;
}

bigtime_t BScreenSaver::TickSize() const
{
    return tickSize_;
}

// Only stores the counts; nothing here acts on them.
void BScreenSaver::SetLoop(int32 onCount, int32 offCount)
{
    loopOnCount_ = onCount;
    loopOffCount_ = offCount;
}

int32 BScreenSaver::LoopOnCount() const
{
    return loopOnCount_;
}

int32 BScreenSaver::LoopOffCount() const
{
    return loopOffCount_;
}

void BScreenSaver::ReservedScreenSaver1() {}
void BScreenSaver::ReservedScreenSaver2() {}
void BScreenSaver::ReservedScreenSaver3() {}
void BScreenSaver::ReservedScreenSaver4() {}
void BScreenSaver::ReservedScreenSaver5() {}
void BScreenSaver::ReservedScreenSaver6() {}
void BScreenSaver::ReservedScreenSaver7() {}
void BScreenSaver::ReservedScreenSaver8() {}
