#include "text/Fonts.h"

#include <platform/RegularFile.h>

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex gLock;
bool gTried = false;
std::string gError;
std::string gFiles[2];                 // plain, bold
// (bold, size) -> font. The fonts stay open for the life of the process.
auto& gOpen = *new std::map<std::pair<int, int>, TTF_Font*>;

// The file fontconfig picks for the family and style. An installed DejaVu Sans is what we
// ask for; any other match still gives real metrics.
std::string FindFontFile(const char* pattern)
{
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted == nullptr)
        return "";
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return file;
}

bool Ready()
{
    if (gTried)
        return gError.empty();
    gTried = true;
    if (!FcInit()) {
        gError = "fontconfig could not be initialised";
        return false;
    }
    gFiles[0] = FindFontFile("DejaVu Sans:style=Book");
    gFiles[1] = FindFontFile("DejaVu Sans:style=Bold");
    // Only the file names are needed from here on: give fontconfig's caches back at exit.
    std::atexit(FcFini);
    if (gFiles[0].empty() || gFiles[1].empty()) {
        gError = "no font found through fontconfig (install fonts-dejavu-core)";
        return false;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        gError = std::string("SDL_ttf could not be initialised: ") + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* Font(bool bold, float size)
{
    if (!Ready())
        return nullptr;
    int points = static_cast<int>(std::lround(size));
    if (points < 1)
        return nullptr;
    auto key = std::make_pair(bold ? 1 : 0, points);
    auto found = gOpen.find(key);
    if (found != gOpen.end())
        return found->second;
    const std::string& file = gFiles[bold ? 1 : 0];
    // The file fontconfig names is opened here, not by SDL_ttf, so that a FIFO or a device
    // in a font folder is refused instead of waited on.
    std::string reason;
    int fd = OpenRegularFile(file, O_RDONLY, &reason);
    if (fd < 0) {
        gError = "cannot open " + file + ": " + reason;
        return nullptr;
    }
    FILE* stream = fdopen(fd, "rb");
    SDL_RWops* source = stream != nullptr ? SDL_RWFromFP(stream, SDL_TRUE) : nullptr;
    if (source == nullptr) {
        gError = "cannot open " + file + ": " + (stream == nullptr ? std::strerror(errno) : SDL_GetError());
        if (stream != nullptr)
            std::fclose(stream);
        else
            close(fd);
        return nullptr;
    }
    // SDL_ttf closes the source, and with it the file, also when it fails.
    TTF_Font* font = TTF_OpenFontRW(source, 1, points);
    if (font == nullptr) {
        gError = "cannot open " + file + ": " + TTF_GetError();
        return nullptr;
    }
    gOpen[key] = font;
    return font;
}

} // namespace

float MeasureText(bool bold, float size, const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    std::lock_guard<std::mutex> guard(gLock);
    TTF_Font* font = Font(bold, size);
    int width = 0;
    int height = 0;
    if (font == nullptr || TTF_SizeUTF8(font, text, &width, &height) != 0)
        return 0;
    return static_cast<float>(width);
}

void MeasureHeight(bool bold, float size, font_height* height)
{
    *height = { 0, 0, 0 };
    std::lock_guard<std::mutex> guard(gLock);
    TTF_Font* font = Font(bold, size);
    if (font == nullptr)
        return;
    height->ascent = static_cast<float>(TTF_FontAscent(font));
    height->descent = static_cast<float>(-TTF_FontDescent(font));
    height->leading = static_cast<float>(TTF_FontLineSkip(font)) - height->ascent - height->descent;
    if (height->leading < 0)
        height->leading = 0;
}

SDL_Surface* RenderText(bool bold, float size, const char* text, int* ascent)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    TTF_Font* font = Font(bold, size);
    if (font == nullptr)
        return nullptr;
    *ascent = TTF_FontAscent(font);
    return TTF_RenderUTF8_Blended(font, text, SDL_Color { 255, 255, 255, 255 });
}

std::string FontError()
{
    std::lock_guard<std::mutex> guard(gLock);
    // The system fonts opened, not only found: a file fontconfig names may still be unreadable.
    if (Font(false, 12) != nullptr)
        Font(true, 12);
    return gError;
}

} // namespace platform

// BFont

BFont::BFont()
    : bold_(false)
    , size_(12)
{
}

BFont::BFont(const BFont* font)
    : BFont()
{
    if (font != nullptr)
        *this = *font;
}

BFont::BFont(bool bold, float size)
    : bold_(bold)
    , size_(size)
{
}

void BFont::SetSize(float size)
{
    size_ = size;
}

void BFont::SetFace(uint16 face)
{
    bold_ = (face & B_BOLD_FACE) != 0;
}

uint16 BFont::Face() const
{
    return bold_ ? B_BOLD_FACE : B_REGULAR_FACE;
}

float BFont::StringWidth(const char* text) const
{
    return platform::MeasureText(bold_, size_, text);
}

float BFont::StringWidth(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0)
        return 0;
    return platform::MeasureText(bold_, size_, std::string(text, strnlen(text, length)).c_str());
}

void BFont::GetHeight(font_height* height) const
{
    platform::MeasureHeight(bold_, size_, height);
}

class BFontAccess {
public:
    static BFont Make(bool bold, float size) { return BFont(bold, size); }
};

static const BFont gPlainFont = BFontAccess::Make(false, 12);
static const BFont gBoldFont = BFontAccess::Make(true, 12);
const BFont* be_plain_font = &gPlainFont;
const BFont* be_bold_font = &gBoldFont;
