#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalLabel;
class SignalTextField;
}  // namespace platform

// Moves the signed-in account to a new phone number, confirmed by an SMS code and the current
// password. After a code has been sent, a new one can be asked for only when the resend
// countdown has run from 59 down to 0; the countdown ends with the screen.
class ChangePhoneBoard : public BaseBoard {
public:
    ChangePhoneBoard();
    ~ChangePhoneBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string CODE();
    static std::string DONE();
    static std::string HIDE();

    static constexpr int kTagCode = 9527;
    static constexpr int kTagResetPhone = 9528;
    // `count` when no countdown runs.
    static constexpr int kCountFrom = 60;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ChangePhoneBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // One step of the resend countdown.
    void countDown();
    int count() const { return count_; }

    // Current password, new phone number, SMS code.
    std::shared_ptr<platform::SignalTextField> field[3];
    // The countdown's seconds.
    std::shared_ptr<platform::SignalLabel> time;

private:
    void createViews();
    void requestCode();
    void changePhone();
    void codeSent();
    void phoneChanged(const platform::FormRequest& request);
    void scheduleCountDown();
    void cancelCountDown();

    int count_ = kCountFrom;
    // A code request is on its way: another tap sends nothing until it is answered.
    bool codeOutstanding_ = false;
    // What the countdown's delayed steps are filed under; they hold the screen weakly, so the
    // countdown ends when the screen does.
    std::shared_ptr<int> countdownTarget_;
};
