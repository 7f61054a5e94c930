#pragma once

#include "core/BaseBoard.h"

#include <string>

class ReplyEnvelope;

// The last step of the password recovery: "重置密码成功!" and "直接登录", which signs in with
// the phone number and the new password and opens the main screen over the first-use stack's
// first screen.
class ResetPasswordSuccessBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagLogin = 9527;

    static std::string LOGIN();

    void setStrPhone(std::string phone) { strPhone_ = std::move(phone); }
    const std::string& strPhone() const { return strPhone_; }
    // The password exactly as the reset sent it.
    void setStrPassword(std::string password) { strPassword_ = std::move(password); }

    void loadContent();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ResetPasswordSuccessBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    void login();
    void signedIn(const ReplyEnvelope& reply);

    std::string strPhone_;
    std::string strPassword_;
    // One sign-in at a time: a second reply would push the shared main screen again.
    bool requesting_ = false;
};
