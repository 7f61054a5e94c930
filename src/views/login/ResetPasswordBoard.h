#pragma once

#include "core/BaseBoard.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class SignalTextField;
}

// The third step of the password recovery: the new password twice, sent with the phone number
// and the checked code.
class ResetPasswordBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagReset = 9527;

    static std::string SET();

    void setStrPhone(std::string phone) { strPhone_ = std::move(phone); }
    const std::string& strPhone() const { return strPhone_; }
    void setStrCode(std::string code) { strCode_ = std::move(code); }
    const std::string& strCode() const { return strCode_; }

    void loadContent();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ResetPasswordBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    void set();
    void passwordReset();

    std::string strPhone_;
    std::string strCode_;
    // The new password and its confirmation.
    std::array<std::shared_ptr<platform::SignalTextField>, 2> field_;
    // One reset at a time: each success opens a screen of its own.
    bool requesting_ = false;
    // The password as the reset sent it, which is the one the direct sign-in must send.
    std::string sentPassword_;
};
