#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum ControlEvent : unsigned {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
};

enum ControlState : unsigned {
    StateNormal = 0,
    StateHighlighted = 1 << 0,
    StateDisabled = 1 << 1,
    StateSelected = 1 << 2,
};

// A view that follows its own touches (press, drag, release inside or outside) and reports
// them as events to target actions.
class Control : public View {
public:
    using View::View;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;

    // The action runs while the target lives (the target is held weakly).
    template <class T>
    void addTarget(T* target, void (T::*action)(), unsigned events)
    {
        WeakRef<T> weak(target);
        addAction(events, [weak, action](Control&) {
            if (T* t = weak.get()) (t->*action)();
        });
    }
    template <class T>
    void addTarget(T* target, void (T::*action)(Control&), unsigned events)
    {
        WeakRef<T> weak(target);
        addAction(events, [weak, action](Control& sender) {
            if (T* t = weak.get()) (t->*action)(sender);
        });
    }
    void addAction(unsigned events, std::function<void(Control&)> action);
    void removeAllActions() { actions_.clear(); }
    void sendActions(unsigned events);

    bool tracksTouchesItself() const override { return true; }
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    std::string stateText() const override;
    // A completed tap inside, as a finger's would be, while enabled.
    bool performTap() override;

protected:
    // A completed tap inside (after the touch-up-inside actions); controls with a value
    // change it here.
    virtual void didTapInside() {}
    bool touchInside(const Touch& touch) const;
    // Where the last touch was, in this control's coordinates.
    Point lastTouchLocation() const { return lastTouch_; }

private:
    struct Action {
        unsigned events;
        std::function<void(Control&)> fn;
    };
    std::vector<Action> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    Point lastTouch_;
};

}  // namespace platform
