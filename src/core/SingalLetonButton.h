#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <vector>

class BaseBoard;

namespace platform {
class FormRequest;
}

// The screen-cast button: one for the whole process, laid over the window. Its presses go to
// a screen the user sees: every screen that lays it is remembered (weakly, so a press never
// reaches a dead screen), and a press goes to the first of them that is in front on a stack
// on the window. A screen left under another on its stack, or on a stack taken off the
// window, stops answering, and answers again once it is back in front.
class SingalLetonButton : public platform::Button {
public:
    // The one button, made on the first call.
    static const std::shared_ptr<SingalLetonButton>& shareInstance();
    // Tests only: the next shareInstance makes a new button.
    static void resetSharedInstance();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The screen that receives the presses: the first screen that laid the button and is
    // shown, else the last one that is still alive; nullptr when all are gone.
    BaseBoard* target() const;
    // A screen that lays the button over the window.
    void addScreen(BaseBoard* board);

    // One press is answered at a time: while its request is out (until it ends, fails or is
    // cancelled with its owner) or its cast is being sent, a press does nothing.
    bool isAnswering() const;
    void answerWith(const std::shared_ptr<platform::FormRequest>& request);
    // The cast counts as being sent while the token lives (its outcome holds it).
    void answerWithCast(const std::shared_ptr<void>& token) { cast_ = token; }

private:
    // Only shareInstance makes one, so every button asked for is the one button.
    SingalLetonButton();
    template <class T, class... Args>
    friend std::shared_ptr<T> platform::make(Args&&... args);

    void pressed();

    std::vector<platform::WeakRef<BaseBoard>> screens_;
    std::weak_ptr<platform::FormRequest> request_;
    std::weak_ptr<void> cast_;
};
