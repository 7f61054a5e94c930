#pragma once

#include "core/BaseBoard.h"

#include <memory>

namespace platform {
class SignalSwitch;
}

// The new-message alert switches: notice alerts and chat alerts, kept in the user defaults
// under "notifitionSwitch" and "messageSwitch". Only "完成" stores them; the back button drops
// what was switched. Nothing else reads the two keys.
class NewMessageBoard : public BaseBoard {
public:
    static constexpr const char* kNotifitionKey = "notifitionSwitch";
    static constexpr const char* kMessageKey = "messageSwitch";

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);

    std::shared_ptr<platform::SignalSwitch> switchNotifition;
    std::shared_ptr<platform::SignalSwitch> switchMessage;

private:
    void createViews();
    void store();
};
