#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalButton;
class SignalTextField;
class Timer;
}  // namespace platform

// The second step of the password recovery: an SMS code is asked for as the screen opens, a new
// one may be asked for once the 60 s countdown has run out, and the typed code is checked by
// the server before the new password can be set.
class EnterCodeBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagSendCode = 9527;
    static constexpr int kTagVerifyCode = 9528;
    static constexpr int kCountdownSeconds = 60;

    static std::string NEXT();
    static std::string RESEND();

    void setStrPhone(std::string phone) { strPhone_ = std::move(phone); }
    const std::string& strPhone() const { return strPhone_; }

    void loadContent();
    // Asks for a code for strPhone.
    void sendCode();
    // Has the server check the typed code (trimmed).
    void verifyCode();
    // One second of the countdown.
    void countDown();
    int count() const { return count_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_EnterCodeBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    // Counts down from 60 again; the first second goes at once.
    void startCountdown();
    void resend();
    void next();
    void codeAccepted();

    std::string strPhone_;
    std::shared_ptr<platform::SignalTextField> field_;
    std::shared_ptr<platform::SignalButton> btnSend_;
    std::shared_ptr<platform::Timer> timer_;
    int count_ = kCountdownSeconds;
    // One request of each kind at a time; each is cleared by any outcome of its request.
    bool sendingCode_ = false;
    bool verifyingCode_ = false;
    // The code as the check sent it, which is the code the reset sends.
    std::string checkedCode_;
};
