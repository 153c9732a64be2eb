// An add-on with every entry point, built once for each way of answering its host wrongly
// (the FAULT_ definition chooses): the host must say what is wrong and fail, not crash.
#include <Message.h>
#include <ScreenSaver.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

class Saver : public BScreenSaver {
public:
    Saver(BMessage* archive, image_id image)
        : BScreenSaver(archive, image)
    {
    }

#ifdef FAULT_INIT_FAILS
    status_t InitCheck() override { return B_ERROR; }
#endif
#ifdef FAULT_START_REFUSED
    status_t StartSaver(BView*, bool) override { return B_ERROR; }
#endif
#ifndef FAULT_SAVE_FAILS
    // The base class answers B_ERROR, as a module that keeps no state would.
    status_t SaveState(BMessage* into) const override
    {
        into->ReplaceInt32("CycleSpeed", 9);
        return B_OK;
    }
#endif
};

[[maybe_unused]] int32 gBlock[3] = { 5, 5, 5 };

#ifdef FAULT_SLOW_TO_LOAD
// Holds the host in dlopen, before anything of its own has started.
__attribute__((constructor)) void TakeLongToLoad()
{
    sleep(30);
}
#endif

} // namespace

extern "C" {

void module_initialize(void*, int32) { }

void module_cleanup(void** settings, int32* size)
{
#if defined(FAULT_CLEANUP_NULL)
    *settings = nullptr;
    *size = 12;
#elif defined(FAULT_CLEANUP_SIZE)
    *settings = gBlock;
    *size = 4;
#else
    void* block = std::malloc(sizeof gBlock);
    if (block != nullptr)
        std::memcpy(block, gBlock, sizeof gBlock);
    *settings = block;
    *size = sizeof gBlock;
#endif
}

void module_start_config(BView*) { }
void module_stop_config() { }
void module_start_saving(BView*) { }
void module_stop_saving() { }

BScreenSaver* instantiate_screen_saver(BMessage* archive, image_id image)
{
#ifdef FAULT_NULL_SAVER
    (void)archive;
    (void)image;
    return nullptr;
#else
    return new Saver(archive, image);
#endif
}

} // extern "C"
