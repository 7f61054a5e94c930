#pragma once

#include "platform/base/Value.h"
#include "platform/ui/ActionSheet.h"

#include <string>
#include <vector>

namespace platform {

// An action sheet whose entries send signals: the view it was shown in sends the entry's
// signal with its object. The cancel entry sends nothing.
class SignalActionSheet : public ActionSheet {
public:
    using ActionSheet::ActionSheet;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    int addButton(std::string title, std::string signal, Value object = Value());

protected:
    void didPressButton(int index) override;

private:
    struct Entry {
        std::string signal;
        Value object;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
