#pragma once

#include "platform/ui/PickerView.h"

#include <string>

namespace platform {

// A picker that also reports the user's choice as DID_SELECT with the row as object.
class SignalPickerView : public PickerView {
public:
    using PickerView::PickerView;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    static std::string DID_SELECT();

protected:
    void didChooseRow(int row) override;
};

}  // namespace platform
