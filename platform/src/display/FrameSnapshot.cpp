/*
 * Copies and compares in one pass, eight bytes a turn and the rest singly, gathering every
 * difference by XOR.
 */
#include "display/FrameSnapshot.h"

namespace platform {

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
        // Stores the value that was compared, not a second read, which the drawing thread could
        // have changed.
        __builtin_memcpy(copy + i, &shown, 8);
    }
    for (; i < count; i++) {
        difference |= static_cast<uint8>(frameBuffer[i] ^ copy[i]);
        copy[i] = frameBuffer[i];
    }
    return difference != 0;
}

} // namespace platform
