/*
 * Picks a recording's format from the ending of its file name, ignoring case; a name with no known
 * ending gives no format.
 */
#include <platform/RecordingName.h>

#include <cctype>

namespace platform {

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // Equal lengths fail too, so a file named just ".gif" has no format.
    if (text.size() <= suffix.size())
        return false;
    size_t start = text.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); i++) {
        // tolower is undefined for negative values, which a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(text[start + i]))
            != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

std::optional<RecordingFormat> RecordingFormatOf(const std::string& path)
{
    struct Extension {
        const char* suffix;
        RecordingFormat format;
    };
    static const Extension kExtensions[] = {
        { ".gif", RecordingFormat::kGif },
        { ".webm", RecordingFormat::kWebm },
        { ".png", RecordingFormat::kPng },
    };
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    // Dropping the folder keeps "out/.gif" from passing as a named GIF.
    const std::string name = path.substr(path.rfind('/') + 1);
    for (const Extension& extension : kExtensions) {
        if (EndsWith(name, extension.suffix))
            return extension.format;
    }
    return std::nullopt;
}

} // namespace platform
