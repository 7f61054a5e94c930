#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class TextField;
}

class ReplyEnvelope;

// The sign-up of a verified teacher without an account: phone number, password and its
// confirmation. A successful reply is the sign-in itself: its record becomes the stored login
// and the main screen opens on this screen's stack.
class SignupBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagRegister = 9528;

    static std::string DONE();
    static std::string HIDE();

    // Set by the opener before the push: the verified person and the chosen school.
    void setDictUser(platform::Value record) { dictUser_ = std::move(record); }
    const platform::Value& dictUser() const { return dictUser_; }
    void setDictSchool(platform::Value record) { dictSchool_ = std::move(record); }
    const platform::Value& dictSchool() const { return dictSchool_; }

    void loadContent();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_SignupBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

private:
    // The message tip of the first failing check, or empty when the form may go.
    std::string firstFailedCheck() const;
    bool confirmationRequired() const;
    void sendSignup();
    void signedUp(const ReplyEnvelope& reply);

    platform::Value dictUser_;
    platform::Value dictSchool_;
    // The phone number, the password and its confirmation.
    std::array<std::shared_ptr<platform::TextField>, 3> field_;
    // One sign-up at a time: a second reply would push the shared main screen again.
    bool requesting_ = false;
};
