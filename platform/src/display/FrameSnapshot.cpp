#include "FrameSnapshot.h"

namespace platform {

// The frame buffer stands for video memory: the drawing thread stores into it while this
// reads it, with no lock, by design (the module takes none). ThreadSanitizer is told not to
// watch these reads. The loop must stay a loop: a call to memcpy would be watched anyway.
#if defined(__clang__)
#define WHIRLPANE_FRAME_BUFFER_READ __attribute__((no_sanitize("thread")))
#elif defined(__GNUC__)
#define WHIRLPANE_FRAME_BUFFER_READ                                                          \
    __attribute__((no_sanitize("thread"), optimize("no-tree-loop-distribute-patterns")))
#else
#define WHIRLPANE_FRAME_BUFFER_READ
#endif

WHIRLPANE_FRAME_BUFFER_READ
bool TakeFrame(const uint8* frameBuffer, uint8* copy, size_t count)
{
    uint64 difference = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64 shown;
        uint64 kept;
        __builtin_memcpy(&shown, frameBuffer + i, 8);
        __builtin_memcpy(&kept, copy + i, 8);
        difference |= shown ^ kept;
        __builtin_memcpy(copy + i, &shown, 8);
    }
    for (; i < count; i++) {
        difference |= static_cast<uint8>(frameBuffer[i] ^ copy[i]);
        copy[i] = frameBuffer[i];
    }
    return difference != 0;
}

} // namespace platform
