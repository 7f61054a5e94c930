/*
 * Sends DID_SELECT with the chosen row after the base picker has handled the user's choice.
 */
#include "platform/ui/SignalPickerView.h"

#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& SignalPickerView::classInfo()
{
    static const ClassInfo info("SignalPickerView", &PickerView::classInfo());
    return info;
}

std::string SignalPickerView::DID_SELECT() { return signalName("SignalPickerView", "DID_SELECT"); }

void SignalPickerView::didChooseRow(int row)
{
    // The base goes first, so its own handling of the row is done before any signal handler runs.
    PickerView::didChooseRow(row);
    sendUISignal(DID_SELECT(), row);
}

}  // namespace platform
