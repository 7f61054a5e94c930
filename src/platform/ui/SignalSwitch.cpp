/*
 * Sends CHANGED when the user flips the switch, with isOn read at that moment as the object.
 */
#include "platform/ui/SignalSwitch.h"

#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& SignalSwitch::classInfo()
{
    static const ClassInfo info("SignalSwitch", &Switch::classInfo());
    return info;
}

std::string SignalSwitch::CHANGED() { return signalName("SignalSwitch", "CHANGED"); }

void SignalSwitch::didFlip() { sendUISignal(CHANGED(), isOn()); }

}  // namespace platform
