#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextField;
}

// The first step of the password recovery: the phone number typed on the sign-in screen, shown
// but not editable here, and "提 交", which leads to the code screen.
class FindPasswordBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string COMMIT();

    void setStrPhone(std::string phone) { strPhone_ = std::move(phone); }
    const std::string& strPhone() const { return strPhone_; }

    void loadContent();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_FindPasswordBoard(platform::UISignal& signal);

private:
    std::string strPhone_;
    std::shared_ptr<platform::SignalTextField> fieldPhone_;
};
