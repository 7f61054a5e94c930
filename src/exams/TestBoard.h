#pragma once

#include "core/BaseBoard.h"

// The test bank, tab 3 of the in-class screen, made from "Main". For now the navigation bar and
// its title; the bank comes with the tests and questions feature.
class TestBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
