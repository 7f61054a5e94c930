#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"

#include <memory>

class BaseBoard;

// The screen-cast button: one for the whole process, laid over the window. Its presses go to
// the screen that laid it first; that screen is held weakly, and while it is gone the next
// screen that lays the button takes its place, so a press never reaches a dead screen.
class SingalLetonButton : public platform::Button {
public:
    // The one button, made on the first call.
    static const std::shared_ptr<SingalLetonButton>& shareInstance();
    // Tests only: the next shareInstance makes a new button.
    static void resetSharedInstance();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The screen that receives the presses; nullptr while it is gone.
    BaseBoard* target() const { return target_.get(); }
    void setTarget(BaseBoard* board);

private:
    // Only shareInstance makes one, so every button asked for is the one button.
    SingalLetonButton();
    template <class T, class... Args>
    friend std::shared_ptr<T> platform::make(Args&&... args);

    void pressed();

    platform::WeakRef<BaseBoard> target_;
};
