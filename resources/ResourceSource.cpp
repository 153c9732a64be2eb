/*
 * Turns the text form of resources into Resource records, and icon texts into pixel bytes.
 * CompileSource reads the whole text, then SourceParser pulls tokens from Tokenizer one at a time
 * into token_, its single token of lookahead, and decides from it what comes next. Contents hands
 * each content word to a method that appends bytes to the resource's data; icon content reads a
 * second file through ReadIconFile, which works line by line without the Tokenizer. A failing step
 * puts its reason in problem_ and returns false up to Parse, where Fail adds the path and line.
 */
#include "ResourceSource.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace resources {

namespace {

// Binary mode keeps carriage returns: the Tokenizer skips them as space, and ReadIconFile strips
// them from line ends. An empty file gives an empty text.
bool ReadText(const std::string& path, std::string* text, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    *text = contents.str();
    return true;
}

struct Token {
    enum Kind { Word, Text, End } kind = End;
    std::string value;
    int line = 0;
};

// Words, quoted texts and the end, with comments dropped.
class Tokenizer {
public:
    // Keeps a reference, not a copy, so the text must outlive the Tokenizer. CompileSource holds
    // it in a local declared before the parser.
    Tokenizer(const std::string& text)
        : text_(text)
    {
    }

    // The line is noted before the token is read, so a problem inside a token is reported where
    // the token starts. Once the text is used up, further calls keep giving End.
    bool Next(Token* token, std::string* error)
    {
        SkipSpaceAndComments();
        token->line = line_;
        token->value.clear();
        if (at_ >= text_.size()) {
            token->kind = Token::End;
            return true;
        }
        if (text_[at_] == '"') {
            token->kind = Token::Text;
            return QuotedText(&token->value, error);
        }
        token->kind = Token::Word;
        // A quote or # ends a word even with no space before it: ab"cd" gives the word ab, then
        // the text cd. The cast is needed because isspace is undefined for negative char values.
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))
            && text_[at_] != '#' && text_[at_] != '"')
            token->value += text_[at_++];
        return true;
    }

private:
    void SkipSpaceAndComments()
    {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    at_++;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                if (c == '\n')
                    line_++;
                at_++;
            } else {
                return;
            }
        }
    }

    // Called with at_ on the opening quote; on success leaves it just after the closing one. A raw
    // line break is refused, so line_ needs no counting in here.
    bool QuotedText(std::string* value, std::string* error)
    {
        at_++; // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\n') {
                *error = "a text runs past the end of its line";
                return false;
            }
            if (c != '\\') {
                *value += c;
                continue;
            }
            if (at_ >= text_.size())
                break;
            char escaped = text_[at_++];
            switch (escaped) {
            case 'n': *value += '\n'; break;
            case 'r': *value += '\r'; break;
            case 't': *value += '\t'; break;
            case '"': *value += '"'; break;
            case '\\': *value += '\\'; break;
            case 'x': {
                // Exactly two digits are taken, so \x414 gives A and then 4. Both are checked
                // first because strtol would also accept a sign or a space. Near the end of the
                // text substr may return fewer than two.
                std::string digits = text_.substr(at_, 2);
                if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0]))
                    || !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
                    *error = "\\x needs two hexadecimal digits";
                    return false;
                }
                *value += static_cast<char>(std::strtol(digits.c_str(), nullptr, 16));
                at_ += 2;
                break;
            }
            default:
                *error = std::string("unknown escape \\") + escaped;
                return false;
            }
        }
        if (at_ >= text_.size()) {
            *error = "a text has no closing quote";
            return false;
        }
        at_++; // the closing quote
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
    int line_ = 1;
};

// Base 16 only after 0x, otherwise 10, so 0x2d is 45 and 010 is ten, not octal eight. The whole
// word must be used up: 12a fails, and so does a bare 0x, read as decimal 0 with the x left over.
// On failure the value is left as it was.
bool ParseNumber(const std::string& word, long long low, long long high, long long* value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    bool hexadecimal = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    long long parsed = std::strtoll(word.c_str(), &end, hexadecimal ? 16 : 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// a/b.txt gives a, b.txt gives a dot, and /b.txt gives /, where cutting at the slash would leave
// nothing.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Each reading method expects token_ to be the first token of its part and leaves it on the one
// after. Values are copied out before Advance, which overwrites token_.
class SourceParser {
public:
    SourceParser(const std::string& path, const std::string& text)
        : path_(path)
        , tokens_(text)
    {
    }

    // Compares each type and id pair with those already in the list, so the caller passes an empty
    // one. Source order is kept; a source with no tokens gives no resources and succeeds.
    bool Parse(std::vector<Resource>* resources, std::string* error)
    {
        if (!Advance())
            return Fail(error);
        while (token_.kind != Token::End) {
            Resource resource;
            if (!Header(&resource) || !Contents(&resource))
                return Fail(error);
            for (const Resource& earlier : *resources) {
                if (earlier.type == resource.type && earlier.id == resource.id) {
                    problem_ = "a second " + TypeName(resource.type) + " resource "
                        + std::to_string(resource.id);
                    return Fail(error);
                }
            }
            resources->push_back(std::move(resource));
        }
        return true;
    }

private:
    bool Fail(std::string* error)
    {
        *error = path_ + ":" + std::to_string(token_.line) + ": " + problem_;
        return false;
    }

    bool Advance()
    {
        return tokens_.Next(&token_, &problem_);
    }

    bool Expect(const char* what)
    {
        problem_ = std::string("expected ") + what
            + (token_.kind == Token::End ? " before the end" : ", not '" + token_.value + "'");
        return false;
    }

    // Leaves problem_ unset when the token is no word, unlike Text and Number, so the caller must
    // check the kind first, as Contents does.
    bool Word(std::string* word)
    {
        if (token_.kind != Token::Word)
            return false;
        *word = token_.value;
        return Advance();
    }

    bool Text(std::string* text, const char* what)
    {
        if (token_.kind != Token::Text)
            return Expect(what);
        *text = token_.value;
        return Advance();
    }

    bool Number(long long low, long long high, long long* value, const char* what)
    {
        if (token_.kind != Token::Word || !ParseNumber(token_.value, low, high, value))
            return Expect(what);
        return Advance();
    }

    bool Header(Resource* resource)
    {
        if (token_.kind != Token::Word || token_.value != "resource")
            return Expect("'resource'");
        if (!Advance())
            return false;
        if (token_.kind != Token::Word || !ParseType(token_.value, &resource->type))
            return Expect("a type code of four characters");
        long long id = 0;
        // The comma expression stores the id between the two steps. Number has checked the signed
        // 32-bit range, so the cast loses nothing: 0xffffffff is 4294967295 and is refused, not
        // taken as -1.
        return Advance() && Number(INT32_MIN, INT32_MAX, &id, "a resource id")
            && (resource->id = static_cast<int32>(id), Text(&resource->name, "a quoted name"));
    }

    // The word resource, or a token that is no word, ends the contents, and Parse goes on from
    // there. At least one content line is required. Each appends to data, so two version lines
    // give 2 x 340 = 680 bytes.
    bool Contents(Resource* resource)
    {
        int lines = 0;
        while (token_.kind == Token::Word && token_.value != "resource") {
            std::string kind;
            if (!Word(&kind))
                return false;
            bool done = kind == "string" ? AddString(resource)
                : kind == "icon"         ? AddIcon(resource)
                : kind == "version"      ? AddVersion(resource)
                                         : (problem_ = "unknown content '" + kind + "'", false);
            if (!done)
                return false;
            lines++;
        }
        if (lines == 0)
            return Expect("the resource's contents");
        return true;
    }

    bool AddString(Resource* resource)
    {
        std::string text;
        if (!Text(&text, "a quoted text"))
            return false;
        // The escape \x00 can put a zero into a text, but the zero appended below marks its end,
        // so one inside would cut it short for a reader. The text hi becomes the three bytes 68 69
        // 00.
        if (text.find('\0') != std::string::npos) {
            problem_ = "a text holds a zero byte";
            return false;
        }
        resource->data.insert(resource->data.end(), text.begin(), text.end());
        resource->data.push_back(0);
        return true;
    }

    bool AddIcon(Resource* resource)
    {
        std::string file;
        if (token_.kind == Token::Text || token_.kind == Token::Word)
            file = token_.value;
        else
            return Expect("an icon file");
        if (!Advance())
            return false;
        if (file.empty() || file[0] != '/')
            file = FolderOf(path_) + "/" + file;

        int width = 0;
        int height = 0;
        std::vector<uint8> pixels;
        // Its message already carries the icon file's path and line; Fail later puts the source's
        // in front.
        if (!ReadIconFile(file, &width, &height, &pixels, &problem_))
            return false;
        int expected = resource->type == MakeType("ICON") ? 32
            : resource->type == MakeType("MICN")                ? 16
                                                                 : 0;
        if (expected != 0 && (width != expected || height != expected)) {
            problem_ = "an " + TypeName(resource->type) + " icon is " + std::to_string(expected)
                + " x " + std::to_string(expected) + " pixels, not " + std::to_string(width)
                + " x " + std::to_string(height);
            return false;
        }
        resource->data.insert(resource->data.end(), pixels.begin(), pixels.end());
        return true;
    }

    bool AddVersion(Resource* resource)
    {
        long long numbers[5];
        const char* names[5] = { "the major version", "the middle version",
            "the minor version", "the variety", "the internal version" };
        for (int i = 0; i < 5; i++) {
            if (!Number(0, UINT32_MAX, &numbers[i], names[i]))
                return false;
        }
        VersionInfo version;
        version.major = static_cast<uint32>(numbers[0]);
        version.middle = static_cast<uint32>(numbers[1]);
        version.minor = static_cast<uint32>(numbers[2]);
        version.variety = static_cast<uint32>(numbers[3]);
        version.internal = static_cast<uint32>(numbers[4]);
        if (!Text(&version.shortInfo, "the quoted short information")
            || !Text(&version.longInfo, "the quoted long information"))
            return false;
        // The sizes count bytes after escapes are resolved, and >= keeps one free for a
        // terminating zero: a short text of 63 bytes passes, one of 64 is refused.
        if (version.shortInfo.size() >= kShortInfoSize
            || version.longInfo.size() >= kLongInfoSize) {
            problem_ = "the short information takes at most " + std::to_string(kShortInfoSize - 1)
                + " bytes, the long " + std::to_string(kLongInfoSize - 1);
            return false;
        }
        std::vector<uint8> block = EncodeVersion(version);
        resource->data.insert(resource->data.end(), block.begin(), block.end());
        return true;
    }

    std::string path_;
    Tokenizer tokens_;
    Token token_;
    std::string problem_;
};

} // namespace

bool CompileSource(const std::string& path, std::vector<Resource>* resources,
    std::string* error)
{
    // Cleared here and again on failure, so that the caller gets the complete list or none.
    resources->clear();
    std::string text;
    if (!ReadText(path, &text, error))
        return false;
    SourceParser parser(path, text);
    if (!parser.Parse(resources, error)) {
        resources->clear();
        return false;
    }
    return true;
}

// Size and legend lines come first; after the pixels line each line is a row, where # is no
// comment but a character to look up. The outputs are filled along the way, so they count only
// when the result is true.
bool ReadIconFile(const std::string& path, int* width, int* height, std::vector<uint8>* pixels,
    std::string* error)
{
    std::string text;
    if (!ReadText(path, &text, error))
        return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        *error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };

    *width = 0;
    *height = 0;
    std::map<char, uint8> legend;
    bool inPixels = false;
    pixels->clear();
    while (std::getline(lines, line)) {
        number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inPixels) {
            // The vector grows by one width a row, so it reaches width x height exactly after the
            // last row: 256 after 16 rows of 16. Blank lines may follow from there; an earlier one
            // fails as a row of 0 pixels.
            if (static_cast<int>(pixels->size()) == *width * *height) {
                if (line.find_first_not_of(" \t") != std::string::npos)
                    return fail("more rows than the icon's height");
                continue;
            }
            if (static_cast<int>(line.size()) != *width)
                return fail("a row of " + std::to_string(line.size()) + " pixels, not "
                    + std::to_string(*width));
            for (char c : line) {
                auto found = legend.find(c);
                if (found == legend.end())
                    return fail(std::string("'") + c + "' is not in the legend");
                pixels->push_back(found->second);
            }
            continue;
        }

        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        std::string first, second, rest;
        words >> first >> second;
        bool extra = static_cast<bool>(words >> rest);
        long long a = 0;
        long long b = 0;
        if (keyword == "size") {
            if (extra || !ParseNumber(first, 1, 256, &a) || !ParseNumber(second, 1, 256, &b))
                return fail("expected 'size WIDTH HEIGHT', each 1 to 256");
            *width = static_cast<int>(a);
            *height = static_cast<int>(b);
        } else if (keyword == "legend") {
            if (extra || first.size() != 1 || !ParseNumber(second, 0, 255, &a))
                return fail("expected 'legend CHARACTER INDEX', the index 0 to 255");
            if (!legend.emplace(first[0], static_cast<uint8>(a)).second)
                return fail(std::string("'") + first[0] + "' is in the legend twice");
        } else if (keyword == "pixels") {
            if (*width == 0 || !first.empty())
                return fail("'pixels' comes alone on its line, after the size");
            inPixels = true;
        } else {
            return fail("unknown line '" + keyword + "'");
        }
    }
    // Without the inPixels test, a file with no size line would pass, as 0 pixels equal 0 x 0.
    if (!inPixels || static_cast<int>(pixels->size()) != *width * *height)
        return fail("fewer rows than the icon's height");
    return true;
}

} // namespace resources
