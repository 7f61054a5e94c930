/*
 * Adds per-button signals to AlertView. addButton records a signal name and object at the button's
 * index in actions_, which is resized to match the button count after every add. When a button is
 * pressed, the base class closes the alert and tells the delegate and the handler. The signal is
 * then sent through SignalBus from the weakly held target. A button without a signal, or a target
 * that no longer exists, sends nothing.
 */
#include "platform/ui/AlertBox.h"

#include "platform/ui/SignalBus.h"
#include "platform/ui/UISignal.h"

namespace platform {

const ClassInfo& AlertBox::classInfo()
{
    static const ClassInfo info("AlertBox", &AlertView::classInfo());
    return info;
}

AlertBox::AlertBox(std::string title, std::string message) : AlertView(std::move(title), std::move(message)) {}

std::shared_ptr<AlertBox> AlertBox::showMessage(std::string message)
{
    auto box = make<AlertBox>("", std::move(message));
    box->addCancelButton(kOkTitle);
    box->show();
    return box;
}

int AlertBox::addCancelButton(std::string title)
{
    int index = AlertView::addButton(std::move(title));
    // The resize keeps actions_ in step with the buttons; the cancel button's entry stays empty,
    // so it never sends a signal.
    actions_.resize(static_cast<size_t>(numberOfButtons()));
    setCancelButtonIndex(index);
    return index;
}

int AlertBox::addButton(std::string title, std::string signal, Value object)
{
    int index = AlertView::addButton(std::move(title));
    actions_.resize(static_cast<size_t>(numberOfButtons()));
    // A button added without a signal gets an empty name, and didPressButton skips empty names.
    actions_[static_cast<size_t>(index)] = {std::move(signal), std::move(object)};
    return index;
}

void AlertBox::showFor(Responder* target)
{
    target_ = target;
    show();
}

void AlertBox::didPressButton(int index)
{
    AlertView::didPressButton(index);
    // Indices that have no entry in actions_ get the base behaviour only.
    if (index < 0 || static_cast<size_t>(index) >= actions_.size()) return;
    const Action& action = actions_[static_cast<size_t>(index)];
    Responder* target = target_.get();
    if (action.signal.empty() || !target) return;
    UISignal signal(action.signal, this, action.object);
    SignalBus::sendFrom(target, signal);
}

}  // namespace platform
