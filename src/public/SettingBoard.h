#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalButton;
}

// The settings screen, pushed by the menu. For now the rows to account safety (only for schools
// whose verification type is not "1") and privacy, and the log-out; the other rows come with
// the settings feature.
class SettingBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SAFE();
    static std::string PRIVACY();
    static std::string ALERT();
    static std::string LOGOUT();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_SettingBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    std::shared_ptr<platform::SignalButton> btnAccount;
    std::shared_ptr<platform::SignalButton> btnPrivacy;

private:
    void createViews();
    std::shared_ptr<platform::SignalButton> addRow(double y, const std::string& text, const std::string& signal);
    void applyVerificationType();
    void confirmLogout();
    void logout();
};
