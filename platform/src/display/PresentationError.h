// The message behind LastPresentationError (platform/Presenters.h).
#pragma once

#include <string>

namespace platform {

void SetPresentationError(const std::string& message);

} // namespace platform
