#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextView;
}

// The appeal of a teacher whose phone number another account holds, opened by the sign-in
// screen with the number typed there and the verified user's id. It shows the number, takes a
// reason and sends both to the school's administrators.
class AppealBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string HIDE();

    static constexpr int kTagAppeal = 9527;

    const std::string& strPhone() const { return strPhone_; }
    void setStrPhone(std::string phone) { strPhone_ = std::move(phone); }
    const std::string& strUid() const { return strUid_; }
    void setStrUid(std::string uid) { strUid_ = std::move(uid); }

    void loadContent();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_AppealBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // The phone number (0) and the reason (1).
    std::shared_ptr<platform::SignalTextView> textView[2];

private:
    void sendAppeal();

    std::string strPhone_;
    std::string strUid_;
};
