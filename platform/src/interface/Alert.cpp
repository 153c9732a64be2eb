/*
 * Asks the user an alert's question and returns the index of the chosen button. Go tries a window
 * first, then the terminal if standard input is one, and otherwise takes the first button and says
 * so on standard error. Go also deletes the alert, so an alert must be made with new and not
 * touched afterwards.
 */
#include <Alert.h>

#include "AlertWindow.h"

#include <platform/SystemFonts.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// "  Yes \n" gives start 2 and end 4, hence "Yes"; a text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // tolower is undefined for negative values, which a plain char of a UTF-8 sequence can have,
    // hence the casts.
    for (size_t i = 0; i < a.size(); i++) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// One line of standard input without its line feed; false at the end of the input.
bool ReadLine(std::string* line)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length = getline(&buffer, &capacity, stdin);
    if (length >= 0)
        line->assign(buffer, static_cast<size_t>(length));
    // getline may have allocated the buffer even when it fails, so it is freed on both paths.
    std::free(buffer);
    return length >= 0;
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0Label,
    const char* button1Label, const char* button2Label, button_width widthStyle,
    alert_type type)
    : title_(title != nullptr ? title : "")
    , text_(text != nullptr ? text : "")
    , widthStyle_(widthStyle)
    , type_(type)
{
    // The first null label ends the list, so labels after it are ignored.
    for (const char* label : { button0Label, button1Label, button2Label }) {
        if (label == nullptr)
            break;
        buttons_.push_back(label);
    }
}

const char* BAlert::ButtonLabel(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return nullptr;
    // The pointer stays good only while the alert lives, which is until Go returns.
    return buttons_[static_cast<size_t>(index)].c_str();
}

int32 BAlert::Go()
{
    // Stays -1 for an alert without buttons, which is not shown at all.
    int32 answer = -1;
    // An alert without buttons could never be answered.
    std::string why;
    if (!buttons_.empty() && !AskInWindow(&answer, &why))
        answer = isatty(STDIN_FILENO) ? AskOnTerminal() : AnswerUnasked(why);
    // The answer is held in a local, as no member may be read from here on.
    delete this;
    return answer;
}

bool BAlert::AskInWindow(int32* answer, std::string* why) const
{
    // Without a font the window would show blank buttons: ask where the words can be read.
    *why = platform::FontError();
    if (!why->empty())
        return false;
    auto* window = new platform::AlertWindow(title_, text_, buttons_, widthStyle_, type_);
    bool asked = window->Ask(answer, why);
    // The window is ended whether or not it could be shown.
    window->Quit();
    return asked;
}

int32 BAlert::AskOnTerminal() const
{
    std::fprintf(stderr, "\n%s\n\n%s\n\n", title_.c_str(), text_.c_str());
    for (int32 i = 0; i < CountButtons(); i++)
        std::fprintf(stderr, "  %d  %s\n", static_cast<int>(i), ButtonLabel(i));
    for (;;) {
        std::fprintf(stderr, "Answer with a button's number or name: ");
        std::fflush(stderr);
        std::string line;
        if (!ReadLine(&line)) {
            // The end of the input: the first button, as with nobody to ask.
            std::fprintf(stderr, "\n");
            return 0;
        }
        // getline leaves the line feed on the line; without the trimming "1\n" would not equal
        // "1".
        line = Trimmed(line);
        // Buttons are tried in order, so of two with the same label the first is taken. A line
        // that matches none brings the prompt again.
        for (int32 i = 0; i < CountButtons(); i++) {
            if (line == std::to_string(i) || EqualIgnoringCase(line, buttons_[i]))
                return i;
        }
    }
}

int32 BAlert::AnswerUnasked(const std::string& why) const
{
    // ButtonLabel(0) is not null, because Go comes here only when there are buttons.
    std::fprintf(stderr, "%s: %s\n(no window: %s; and no terminal to ask: answered \"%s\")\n",
        title_.c_str(), text_.c_str(), why.c_str(), ButtonLabel(0));
    return 0;
}
