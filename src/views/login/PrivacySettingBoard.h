#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalSwitch;
}

// How other users reach the signed-in user: whether a friend request needs approval, whether
// the phone number finds the user, whether the lesson notes are public. "完成" sends the three
// switches; only what the server accepted is stored.
class PrivacySettingBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagPrivacy = 9527;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    std::shared_ptr<platform::SignalSwitch> switchFriend;
    std::shared_ptr<platform::SignalSwitch> switchSearch;
    std::shared_ptr<platform::SignalSwitch> switchNote;

private:
    void createViews();
    std::shared_ptr<platform::SignalSwitch> addRow(platform::View& list, int row, const std::string& text,
                                                   const std::string& key);
    void sendSettings();
    void settingsAccepted(const platform::FormRequest& request);
};
