#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalLabel;
}

// Account safety, opened from the settings: the account's phone number, and the ways to a new
// phone number and a new password.
class AccountSafeBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string CHANGE();
    static std::string RESET();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_AccountSafeBoard(platform::UISignal& signal);

    // The account's phone number, read afresh each time the screen comes into view.
    std::shared_ptr<platform::SignalLabel> phone;

private:
    void createViews();
    void addRow(platform::View& list, int row, const std::string& title, const std::string& signal);
    void showPhone();
};
