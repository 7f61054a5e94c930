#pragma once

#include "platform/ui/TextField.h"

#include <string>

namespace platform {

// A text field reporting through its own signals: WILL_ACTIVE (editing is about to begin),
// DID_ACTIVE, DID_DEACTIVE, TEXT_CHANGED and RETURN (the return key).
class SignalTextField : public TextField {
public:
    using TextField::TextField;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static std::string WILL_ACTIVE();
    static std::string DID_ACTIVE();
    static std::string DID_DEACTIVE();
    static std::string TEXT_CHANGED();
    static std::string RETURN();

protected:
    void willBeginEditing() override;
    void didBecomeFirstResponder() override;
    void didEndEditing() override;
    void didChangeText() override;
    void didPressReturn() override;
};

}  // namespace platform
