// Reading the screen's frame buffer while the drawing thread writes it.
#pragma once

#include <SupportDefs.h>

#include <cstddef>

// The frame buffer stands for video memory: the drawing thread stores into it while the UI
// thread reads it, with no lock, by design (the module takes none). Functions that read it
// carry this mark, which tells ThreadSanitizer not to watch them; what they call must carry it
// too (GCC inlines no unmarked function into a marked one). Their loops must stay loops: a
// call to memcpy on the frame buffer would be watched anyway.
#if defined(__clang__)
#define WHIRLPANE_FRAME_BUFFER_READ __attribute__((no_sanitize("thread")))
#elif defined(__GNUC__)
#define WHIRLPANE_FRAME_BUFFER_READ                                                          \
    __attribute__((no_sanitize("thread"), optimize("no-tree-loop-distribute-patterns")))
#else
#define WHIRLPANE_FRAME_BUFFER_READ
#endif

namespace platform {

// Copies the frame buffer, which the drawing thread writes meanwhile without a lock, into
// `copy`, and tells whether anything differs from what `copy` held. Pixels written during the
// copy may show in this frame or the next, as on a real frame buffer.
bool TakeFrame(const uint8* frameBuffer, uint8* copy, size_t count);

} // namespace platform
