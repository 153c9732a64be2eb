// Text from outside, fit for a one-line message.
#pragma once

#include <string>

namespace platform {

// In double quotes, at most 120 bytes of it, and every byte that is not printable (a
// terminal's escape sequences among them), a quote or a backslash as \xNN; "..." marks a
// text cut short.
std::string QuotedText(const std::string& text);

} // namespace platform
