#pragma once

#include "core/BaseBoard.h"

// The appeal, opened by the identity verification. For now the navigation bar, its title and the back button.
class AppealBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
