// What a recording's file name says it is to hold.
#pragma once

#include <platform/Presenters.h>

#include <optional>
#include <string>

namespace platform {

// Whether `text` ends in `suffix`, in either case, with something before it.
bool EndsWith(const std::string& text, const std::string& suffix);

// The format that the file's name asks for: FILE.gif, FILE.webm or FILE.png, in either case.
// A name that is only the extension (".gif", "out/.gif") names no recording: it would make
// a hidden file.
std::optional<RecordingFormat> RecordingFormatOf(const std::string& path);

} // namespace platform
