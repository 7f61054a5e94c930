#pragma once

#include "core/BaseBoard.h"

// The public accounts, tab 3 of the main screen. For now the navigation bar and its title; the
// accounts and their feed come with the public-accounts feature.
class PublicBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
