/*
 * Keeps the state that controls share: label, message, value and enabled flag. The setters store
 * it and call Invalidate for a redraw, those for the value and the flag only on a real change.
 */
#include <Control.h>

#include <Message.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , label_(label != nullptr ? label : "")
    , hasLabel_(label != nullptr)
    , message_(message)
    , value_(0)
    , enabled_(true)
{
}

BControl::~BControl()
{
    delete message_;
}

void BControl::SetLabel(const char* label)
{
    label_ = label != nullptr ? label : "";
    hasLabel_ = label != nullptr;
    Invalidate();
}

const char* BControl::Label() const
{
    return hasLabel_ ? label_.c_str() : nullptr;
}

void BControl::SetValue(int32 value)
{
    if (value_.exchange(value, std::memory_order_relaxed) != value)
        Invalidate();
}

int32 BControl::Value() const
{
    return value_.load(std::memory_order_relaxed);
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Invalidate();
}

// Takes ownership of the message, which the destructor deletes. The same pointer passed again has
// to return early, or the message would be deleted while still in use.
void BControl::SetMessage(BMessage* message)
{
    if (message == message_)
        return;
    delete message_;
    message_ = message;
}

void BControl::AttachedToWindow()
{
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
}
