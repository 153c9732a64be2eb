// Reading the screen's frame buffer while the drawing thread writes it.
#pragma once

#include <SupportDefs.h>

#include <cstddef>

namespace platform {

// Copies the frame buffer, which the drawing thread writes meanwhile without a lock, into
// `copy`, and tells whether anything differs from what `copy` held. Pixels written during the
// copy may show in this frame or the next, as on a real frame buffer.
bool TakeFrame(const uint8* frameBuffer, uint8* copy, size_t count);

} // namespace platform
