// A control: a view with a label and a 32-bit value that the user sets.
#pragma once

#include <View.h>

#include <atomic>
#include <string>

class BMessage;

class BControl : public BView {
public:
    // The control owns the message.
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode, uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    // The label, or null for none.
    const char* Label() const;

    // The value may be read from any thread while the user changes it on the UI thread.
    virtual void SetValue(int32 value);
    int32 Value() const;

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

    // FIXME: the message is kept but never sent; nothing here delivers messages to targets.
    virtual void SetMessage(BMessage* message);
    BMessage* Message() const { return message_; }

    // Takes the colours of the parent, as controls are drawn on the panel they sit on.
    void AttachedToWindow() override;

private:
    std::string label_;
    bool hasLabel_;
    BMessage* message_;
    std::atomic<int32> value_;
    bool enabled_;
};
