// An add-on that says on stderr which settings its host gave it, through either interface,
// and hands each back one higher, as a module whose settings were changed while it ran: what
// a run stores then shows too.
#include <Message.h>
#include <ScreenSaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int32 gBlock[3];

int32 Setting(const BMessage* archive, const char* key)
{
    int32 value = 0;
    if (archive == nullptr || archive->FindInt32(key, &value) != B_OK)
        return -1;
    return value;
}

class Saver : public BScreenSaver {
public:
    Saver(BMessage* archive, image_id image)
        : BScreenSaver(archive, image)
    {
        std::fprintf(stderr, "given: %d %d %d\n", static_cast<int>(Setting(archive, "CycleSpeed")),
            static_cast<int>(Setting(archive, "DrawingGap")),
            static_cast<int>(Setting(archive, "DrawingSpeed")));
    }

    status_t SaveState(BMessage* into) const override
    {
        for (const char* key : { "CycleSpeed", "DrawingGap", "DrawingSpeed" })
            into->ReplaceInt32(key, Setting(into, key) + 1);
        return B_OK;
    }
};

} // namespace

extern "C" {

void module_initialize(void* settings, int32 size)
{
    if (settings == nullptr || size != sizeof gBlock) {
        std::fprintf(stderr, "given: no block\n");
        return;
    }
    std::memcpy(gBlock, settings, sizeof gBlock);
    std::fprintf(stderr, "given: %d %d %d\n", static_cast<int>(gBlock[0]),
        static_cast<int>(gBlock[1]), static_cast<int>(gBlock[2]));
}

void module_cleanup(void** settings, int32* size)
{
    int32* block = static_cast<int32*>(std::malloc(sizeof gBlock));
    if (block != nullptr) {
        for (int i = 0; i < 3; i++)
            block[i] = gBlock[i] + 1;
    }
    *settings = block;
    *size = sizeof gBlock;
}

void module_start_config(BView*) { }
void module_stop_config() { }
void module_start_saving(BView*) { }
void module_stop_saving() { }

BScreenSaver* instantiate_screen_saver(BMessage* archive, image_id image)
{
    return new Saver(archive, image);
}

} // extern "C"
