// A modal alert: a title, a text and up to three buttons. Go shows it and waits for the user.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum alert_type {
    B_EMPTY_ALERT,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

// Buttons are numbered from 0 in the order given; a null label ends the list. The last
// button is the default one (Return chooses it) and the first answers Escape.
//
// Go shows the alert in a window of the interface kit, in front of the others, with its
// buttons in a row; Tab moves the focus from one button to the next, and Return or Space
// then takes the one that has it. Where there is no display it asks on the terminal,
// listing the buttons, when standard input is one; with neither it answers the first
// button. The alert is always created with new: Go deletes it.
class BAlert {
public:
    BAlert(const char* title, const char* text, const char* button0Label,
        const char* button1Label = nullptr, const char* button2Label = nullptr,
        button_width widthStyle = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);

    // Shows the alert, waits for a button, deletes the alert and returns the button's index.
    int32 Go();

    const char* Title() const { return title_.c_str(); }
    const char* Text() const { return text_.c_str(); }
    int32 CountButtons() const { return static_cast<int32>(buttons_.size()); }
    // The label of button `index`, or null when there is no such button.
    const char* ButtonLabel(int32 index) const;
    alert_type Type() const { return type_; }
    button_width ButtonWidth() const { return widthStyle_; }

private:
    ~BAlert() = default;

    // False, with the reason, where the alert cannot be shown in a window (no display, or
    // no font to write its words in).
    bool AskInWindow(int32* answer, std::string* why) const;
    int32 AskOnTerminal() const;
    int32 AnswerUnasked(const std::string& why) const;

    std::string title_;
    std::string text_;
    std::vector<std::string> buttons_;
    button_width widthStyle_;
    alert_type type_;
};
