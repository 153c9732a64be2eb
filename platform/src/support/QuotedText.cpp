/*
 * Renders text as double-quoted printable ASCII, with quotes, backslashes and all other bytes as
 * hex escapes.
 */
#include <platform/QuotedText.h>

#include <cstdio>

namespace platform {

std::string QuotedText(const std::string& text)
{
    // Counts input bytes, not output: 120 newlines become 480 characters, still without the dots.
    const size_t kMaxQuoted = 120;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < kMaxQuoted; i++) {
        // Unsigned, so byte 0xe9 gives \xe9; a negative char would widen to ffffffe9.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        }
    }
    if (text.size() > kMaxQuoted)
        quoted += "...";
    return quoted + "\"";
}

} // namespace platform
