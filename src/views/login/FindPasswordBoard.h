#pragma once

#include "core/BaseBoard.h"

// The password recovery, opened by the sign-in. For now the navigation bar, its title and the back button.
class FindPasswordBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
