#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextField;
}

// A new password for the signed-in account: the old one, the new one and its confirmation.
class ChangePasswordBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SET();

    static constexpr int kTagChangePassword = 9527;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_ChangePasswordBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // Old password, new password, confirmation.
    std::shared_ptr<platform::SignalTextField> field[3];

private:
    void createViews();
    void changePassword();
};
