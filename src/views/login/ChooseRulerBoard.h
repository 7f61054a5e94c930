#pragma once

#include "core/BaseBoard.h"

#include <string>

// The role choice, first screen of a device without a login. It takes the teacher role itself
// as its views are made, so a first start lands on the identity verification; its buttons are
// seen only when its stack is popped back to it. Each choice stores the role and pushes a new
// verification screen on this screen's stack.
class ChooseRulerBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string TEACHER();
    static std::string STUDENT();

    // A role choice made for a sign-out shows both roles and opens nothing until one is
    // chosen, as one popped back to after a first use does. Set before its views are made.
    void setChoosesTeacherAtOnce(bool chooses) { choosesTeacherAtOnce_ = chooses; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_ChooseRulerBoard(platform::UISignal& signal);

private:
    bool choosesTeacherAtOnce_ = true;

    void createViews();
    void chooseRole(bool teacher);
};
