#pragma once

#include "core/BaseBoard.h"

// The user's centre, tab 4 of both main screens. For now the navigation bar and its title; the
// conversations and contacts come with the messaging feature.
class UserCenterBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
