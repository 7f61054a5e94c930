#pragma once

#include "platform/ui/TextView.h"

#include <string>

namespace platform {

// A text view reporting through its own signals: WILL_ACTIVE, DID_ACTIVE, DID_DEACTIVE,
// TEXT_CHANGED, and RETURN for the return key (which then types no line break).
class SignalTextView : public TextView {
public:
    using TextView::TextView;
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
    void textDidChange() override;
    bool returnKeyTaken() override;
};

}  // namespace platform
