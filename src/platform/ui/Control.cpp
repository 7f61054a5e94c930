/*
 * Follows one touch from press to release, keeping the highlight in step with whether the finger
 * is inside the control. Each event bitmask goes to every registered action whose mask shares a
 * bit with it. Touches that arrive when no tracking is going on, because the control was disabled
 * at the press, go to View's handlers. performTap takes the release-inside path without any touch.
 */
#include "platform/ui/Control.h"

namespace platform {

const ClassInfo& Control::classInfo()
{
    static const ClassInfo info("Control", &View::classInfo());
    return info;
}

void Control::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // Disabling a control also clears its pressed look.
    if (!enabled) highlighted_ = false;
    setNeedsLayout();
}

void Control::setSelected(bool selected)
{
    selected_ = selected;
    setNeedsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsLayout();
}

unsigned Control::state() const
{
    // A control that is both disabled and selected gives 0 | 2 | 4 = 6.
    unsigned s = StateNormal;
    if (highlighted_) s |= StateHighlighted;
    if (!enabled_) s |= StateDisabled;
    if (selected_) s |= StateSelected;
    return s;
}

void Control::addAction(unsigned events, std::function<void(Control&)> action)
{
    actions_.push_back({events, std::move(action)});
}

void Control::sendActions(unsigned events)
{
    // The lock keeps the control alive if an action drops its last owner. Looping over a copy lets
    // an action add or remove actions during the loop.
    auto keep = weak_from_this().lock();
    auto actions = actions_;
    for (auto& a : actions)
        if (a.events & events) a.fn(*this);
}

bool Control::touchInside(const Touch& touch) const { return pointInside(touch.locationIn(this)); }

void Control::touchesBegan(const Touch& touch)
{
    if (!enabled_) return View::touchesBegan(touch);
    lastTouch_ = touch.locationIn(this);
    tracking_ = true;
    setHighlighted(true);
    // For a repeated tap, both bits are sent, so actions registered for either one run.
    sendActions(touch.tapCount > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const Touch& touch)
{
    if (!tracking_) return View::touchesMoved(touch);
    lastTouch_ = touch.locationIn(this);
    bool inside = touchInside(touch);
    setHighlighted(inside);
    sendActions(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const Touch& touch)
{
    if (!tracking_) return View::touchesEnded(touch);
    lastTouch_ = touch.locationIn(this);
    tracking_ = false;
    setHighlighted(false);
    // didTapInside runs after the actions, and the lock keeps the control alive across both.
    auto keep = weak_from_this().lock();
    if (touchInside(touch)) {
        sendActions(TouchUpInside);
        didTapInside();
    } else {
        sendActions(TouchUpOutside);
    }
}

void Control::touchesCancelled(const Touch& touch)
{
    if (!tracking_) return View::touchesCancelled(touch);
    tracking_ = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

bool Control::performTap()
{
    if (!enabled_) return false;
    auto keep = weak_from_this().lock();
    sendActions(TouchUpInside);
    didTapInside();
    return true;
}

std::string Control::stateText() const
{
    std::string s;
    if (selected_) s += "selected";
    // A control that is both selected and disabled gives "selected disabled".
    if (!enabled_) s += s.empty() ? "disabled" : " disabled";
    return s;
}

}  // namespace platform
