/*
 * Sends the configured signal and object through sendUISignal on each tap; an empty signal name
 * makes taps send nothing.
 */
#include "platform/ui/SignalButton.h"

namespace platform {

const ClassInfo& SignalButton::classInfo()
{
    static const ClassInfo info("SignalButton", &Button::classInfo());
    return info;
}

SignalButton::SignalButton() = default;
SignalButton::SignalButton(Rect frame) : Button(frame) {}

void SignalButton::setSignal(std::string name, Value object)
{
    signal_ = std::move(name);
    object_ = std::move(object);
}

void SignalButton::didTapInside()
{
    if (!signal_.empty()) sendUISignal(signal_, object_);
}

}  // namespace platform
