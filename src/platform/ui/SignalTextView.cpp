/*
 * Turns the text view's editing hooks into named UI signals, one signal per hook. The two hooks
 * that wrap base behaviour (becoming first responder and text change) call the base first, so the
 * signal goes out after the base handling has run. Each signal name is built on every call from
 * the class name and the event name.
 */
#include "platform/ui/SignalTextView.h"

#include "platform/ui/UISignal.h"
#include "platform/ui/UserInput.h"

namespace platform {

const ClassInfo& SignalTextView::classInfo()
{
    static const ClassInfo info("SignalTextView", &TextView::classInfo());
    return info;
}

std::string SignalTextView::WILL_ACTIVE() { return signalName("SignalTextView", "WILL_ACTIVE"); }
std::string SignalTextView::DID_ACTIVE() { return signalName("SignalTextView", "DID_ACTIVE"); }
std::string SignalTextView::DID_DEACTIVE() { return signalName("SignalTextView", "DID_DEACTIVE"); }
std::string SignalTextView::TEXT_CHANGED() { return signalName("SignalTextView", "TEXT_CHANGED"); }
std::string SignalTextView::RETURN() { return signalName("SignalTextView", "RETURN"); }

void SignalTextView::willBeginEditing() { sendUISignal(WILL_ACTIVE()); }

void SignalTextView::didBecomeFirstResponder()
{
    TextView::didBecomeFirstResponder();
    sendUISignal(DID_ACTIVE());
}

void SignalTextView::didEndEditing() { sendUISignal(DID_DEACTIVE()); }

void SignalTextView::textDidChange()
{
    TextView::textDidChange();
    sendUISignal(TEXT_CHANGED());
}

// Returning true tells the text view the return key was used up, so no line break is inserted
// after RETURN is sent. Returning false lets a typed line break through as ordinary text.
bool SignalTextView::returnKeyTaken()
{
    // A line break typed as such is text, not the return key.
    if (UserInput::typingLineBreak()) return false;
    sendUISignal(RETURN());
    return true;
}

}  // namespace platform
