#pragma once

#include "core/BaseBoard.h"

// The in-class resources, tab 0 of the in-class screen, made from "Main". For now the
// navigation bar and its title; the resource lists come with the resources feature.
class ResourceBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
