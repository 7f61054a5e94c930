#pragma once

#include "core/BaseBoard.h"

// The settings screen, pushed by the menu. For now the navigation bar, its title and the back
// button; the settings come with the settings feature.
class SettingBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
