#pragma once

#include "platform/ui/Label.h"

namespace platform {

// A label that can report taps as a signal (setTapSignal makes it take touches).
class SignalLabel : public Label {
public:
    using Label::Label;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace platform
