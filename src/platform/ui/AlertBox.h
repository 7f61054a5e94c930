#pragma once

#include "platform/base/Value.h"
#include "platform/ui/AlertView.h"

#include <memory>
#include <string>

namespace platform {

class Responder;

// The system's alert box: a message with "确定", or a titled question whose buttons send
// signals. A button's signal goes to the screen or view the box was shown for, as if that
// one had sent it, with the object given.
class AlertBox : public AlertView {
public:
    AlertBox(std::string title, std::string message);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kOkTitle = "确定";

    // A message with the one button "确定", shown at once.
    static std::shared_ptr<AlertBox> showMessage(std::string message);

    int addCancelButton(std::string title);
    int addButton(std::string title, std::string signal = {}, Value object = Value());
    // Shows the box; signals of its buttons start their way at target (held weakly).
    void showFor(Responder* target);

protected:
    void didPressButton(int index) override;

private:
    struct Action {
        std::string signal;
        Value object;
    };
    std::vector<Action> actions_;
    WeakRef<Responder> target_;
};

}  // namespace platform
