/*
 * Keeps a signal name and object for each button index beside the base sheet's buttons; after the
 * base sheet handles a press, the entry's signal goes through SignalBus, starting from the view
 * the sheet was shown for.
 */
#include "platform/ui/SignalActionSheet.h"

#include "platform/ui/SignalBus.h"
#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& SignalActionSheet::classInfo()
{
    static const ClassInfo info("SignalActionSheet", &ActionSheet::classInfo());
    return info;
}

int SignalActionSheet::addButton(std::string title, std::string signal, Value object)
{
    int index = ActionSheet::addButton(std::move(title));
    // Resizing to index + 1 keeps entries aligned with the base sheet's indexes; slots for buttons
    // added otherwise keep an empty signal.
    entries_.resize(static_cast<size_t>(index) + 1);
    entries_[static_cast<size_t>(index)] = {std::move(signal), std::move(object)};
    return index;
}

void SignalActionSheet::didPressButton(int index)
{
    ActionSheet::didPressButton(index);
    // Indexes with no entry, like the cancel button's, send nothing.
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    View* target = shownFor();
    if (entry.signal.empty() || !target) return;
    UISignal signal(entry.signal, this, entry.object);
    SignalBus::sendFrom(target, signal);
}

}  // namespace platform
