#pragma once

#include "platform/ui/Switch.h"

#include <string>

namespace platform {

// A switch that sends CHANGED (with its new state) when the user flips it.
class SignalSwitch : public Switch {
public:
    using Switch::Switch;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    static std::string CHANGED();

protected:
    void didFlip() override;
};

}  // namespace platform
