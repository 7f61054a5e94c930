/*
 * Sends the signal named for the chosen segment, with its index as object; segments beyond the
 * list of names send nothing.
 */
#include "platform/ui/SignalSegmentedControl.h"

namespace platform {

const ClassInfo& SignalSegmentedControl::classInfo()
{
    static const ClassInfo info("SignalSegmentedControl", &SegmentedControl::classInfo());
    return info;
}

void SignalSegmentedControl::didChooseSegment(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < signals_.size()) sendUISignal(signals_[index], index);
}

}  // namespace platform
