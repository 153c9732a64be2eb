#include <Alert.h>

#include <platform/EventLoop.h>
#include <platform/SystemColors.h>

#include "../display/XConnectionLoss.h"

#include <SDL.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Entries of the system colour map (platform/SystemColors.h).
constexpr int kBlack = 0;
constexpr int kPanelGrey = 248;
constexpr int kPanelHighlight = 250;
constexpr int kDarkKeyline = 253;
constexpr int kLightKeyline = 254;

Uint32 MessageBoxFlags(alert_type type)
{
    switch (type) {
    case B_WARNING_ALERT:
        return SDL_MESSAGEBOX_WARNING;
    case B_STOP_ALERT:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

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
    return buttons_[static_cast<size_t>(index)].c_str();
}

int32 BAlert::Go()
{
    int32 answer = -1;
    // An alert without buttons could never be answered.
    if (!buttons_.empty() && !AskInMessageBox(&answer))
        answer = isatty(STDIN_FILENO) ? AskOnTerminal() : AnswerUnasked();
    delete this;
    return answer;
}

bool BAlert::AskInMessageBox(int32* answer) const
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int32 i = 0; i < CountButtons(); i++) {
        Uint32 flags = 0;
        if (i == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (i == CountButtons() - 1)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back({ flags, static_cast<int>(i), ButtonLabel(i) });
    }
    // The look of the interface kit: black on panel grey, light buttons with a dark keyline.
    const rgb_color* tints = platform::SystemColorMap();
    auto colour = [tints](int index) {
        return SDL_MessageBoxColor { tints[index].red, tints[index].green, tints[index].blue };
    };
    SDL_MessageBoxColorScheme scheme {};
    scheme.colors[SDL_MESSAGEBOX_COLOR_BACKGROUND] = colour(kPanelGrey);
    scheme.colors[SDL_MESSAGEBOX_COLOR_TEXT] = colour(kBlack);
    scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BORDER] = colour(kDarkKeyline);
    scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BACKGROUND] = colour(kPanelHighlight);
    scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_SELECTED] = colour(kLightKeyline);

    SDL_MessageBoxData box {};
    box.flags = MessageBoxFlags(type_) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.colorScheme = &scheme;
    box.title = title_.c_str();
    box.message = text_.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();

    // SDL shows the box with a display connection of its own (X11, or zenity on Wayland),
    // whether or not its video is running; without a display it fails at once. On X it
    // shows the box from a child process: should the display go away while the box waits,
    // that child says so in our one line and ends, and the question goes on as it does
    // without a display.
    bool shown = false;
    platform::CatchXConnectionLoss();
    platform::RunOnUIThread([&] {
        int chosen = -1;
        if (SDL_ShowMessageBox(&box, &chosen) != 0)
            return;
        shown = true;
        // A box closed by the window manager answers as Escape does.
        *answer = chosen >= 0 && chosen < CountButtons() ? chosen : 0;
    });
    return shown;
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
        line = Trimmed(line);
        for (int32 i = 0; i < CountButtons(); i++) {
            if (line == std::to_string(i) || EqualIgnoringCase(line, buttons_[i]))
                return i;
        }
    }
}

int32 BAlert::AnswerUnasked() const
{
    std::fprintf(stderr, "%s: %s\n(no display and no terminal to ask: answered \"%s\")\n",
        title_.c_str(), text_.c_str(), ButtonLabel(0));
    return 0;
}
