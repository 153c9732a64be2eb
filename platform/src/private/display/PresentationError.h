// The message behind LastPresentationError (platform/Presenters.h).
#pragma once

#include <string>

namespace platform {

// noDisplay: the presenter found no display at all to open.
void SetPresentationError(const std::string& message, bool noDisplay = false);

} // namespace platform
