#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalButton;
}

// The settings screen, pushed by the menu: the rows to account safety (only for schools whose
// verification type is not "1"), privacy, feedback, the new-message alerts and the about page,
// each opening its screen on this screen's stack, and the log-out below them.
class SettingBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SAFE();
    static std::string PRIVACY();
    static std::string FEEDBACK();
    static std::string MESSAGE();
    static std::string ABOUT();
    static std::string ALERT();
    static std::string LOGOUT();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_SettingBoard(platform::UISignal& signal);

    std::shared_ptr<platform::SignalButton> btnAccount;
    std::shared_ptr<platform::SignalButton> btnPrivacy;
    std::shared_ptr<platform::SignalButton> btnFeedback;
    std::shared_ptr<platform::SignalButton> btnMessageNote;
    std::shared_ptr<platform::SignalButton> btnAbout;

private:
    void createViews();
    void open(const std::shared_ptr<platform::ViewController>& screen);
    void applyVerificationType();
    void confirmLogout();
    void logout();
};
