#pragma once

#include "core/BaseBoard.h"

#include <string>

// The role choice, first screen of a device without a login. It takes the teacher role itself
// as its views are made. For now it stores the role; the identity verification it opens comes
// with the account feature.
class ChooseRulerBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string TEACHER();
    static std::string STUDENT();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ChooseRulerBoard(platform::UISignal& signal);

private:
    void createViews();
};
