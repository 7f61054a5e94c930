/*
 * Reports a text field's editing life cycle as five signals sent through sendUISignal, none
 * carrying an object: before editing begins, on becoming first responder, when editing ends, on
 * each text change and when return is pressed.
 */
#include "platform/ui/SignalTextField.h"

#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& SignalTextField::classInfo()
{
    static const ClassInfo info("SignalTextField", &TextField::classInfo());
    return info;
}

std::string SignalTextField::WILL_ACTIVE() { return signalName("SignalTextField", "WILL_ACTIVE"); }
std::string SignalTextField::DID_ACTIVE() { return signalName("SignalTextField", "DID_ACTIVE"); }
std::string SignalTextField::DID_DEACTIVE() { return signalName("SignalTextField", "DID_DEACTIVE"); }
std::string SignalTextField::TEXT_CHANGED() { return signalName("SignalTextField", "TEXT_CHANGED"); }
std::string SignalTextField::RETURN() { return signalName("SignalTextField", "RETURN"); }

void SignalTextField::willBeginEditing() { sendUISignal(WILL_ACTIVE()); }

// In this file only this hook calls its base first, so the field's own focus handling finishes
// before DID_ACTIVE goes out.
void SignalTextField::didBecomeFirstResponder()
{
    TextField::didBecomeFirstResponder();
    sendUISignal(DID_ACTIVE());
}

void SignalTextField::didEndEditing() { sendUISignal(DID_DEACTIVE()); }
void SignalTextField::didChangeText() { sendUISignal(TEXT_CHANGED()); }
void SignalTextField::didPressReturn() { sendUISignal(RETURN()); }

}  // namespace platform
