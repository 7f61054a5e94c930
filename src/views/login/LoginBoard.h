#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"
#include "platform/ui/TextField.h"

#include <array>
#include <memory>
#include <string>

class ReplyEnvelope;

// The sign-in of a verified person who has an account: the phone number and the password go
// to the chosen school's server; a success stores the login, puts the main screen on this
// stack and starts the message poller. Links lead to the password recovery and the appeal.
class LoginBoard : public BaseBoard, public platform::TextFieldDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string FORGET();
    static std::string APPEAL();

    static constexpr int kTagLogin = 9527;
    enum FieldIndex { kFieldPhone = 0, kFieldPassword, kFieldCount };

    // Given by the verification before the screen is pushed: the verified person's record
    // (`phone`, `userLevel`, `id`) and the chosen school (`schoolServiceURL`,
    // `verificationType`, `verificationUrl`).
    void setDictUser(platform::Value record) { dictUser_ = std::move(record); }
    const platform::Value& dictUser() const { return dictUser_; }
    void setDictSchool(platform::Value record) { dictSchool_ = std::move(record); }
    const platform::Value& dictSchool() const { return dictSchool_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_LoginBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    platform::TextField* field(int index) const;
    // A sign-in is out and not yet answered: "登录" sends nothing meanwhile.
    bool isSigningIn() const { return signingIn_; }

private:
    void createViews();
    void sendLogin();
    void signedIn(const ReplyEnvelope& reply);

    platform::Value dictUser_;
    platform::Value dictSchool_;
    std::array<std::shared_ptr<platform::TextField>, kFieldCount> field_{};
    bool signingIn_ = false;
};
