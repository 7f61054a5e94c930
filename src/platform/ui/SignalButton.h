#pragma once

#include "platform/base/Value.h"
#include "platform/ui/Button.h"

#include <string>

namespace platform {

// A button that sends a signal (with an object) when a touch is released inside it.
class SignalButton : public Button {
public:
    SignalButton();
    explicit SignalButton(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void setSignal(std::string name, Value object = Value());
    const std::string& signal() const { return signal_; }
    const Value& signalObject() const { return object_; }

protected:
    void didTapInside() override;

private:
    std::string signal_;
    Value object_;
};

}  // namespace platform
