#pragma once

#include "platform/ui/Control.h"

namespace platform {

// An on/off switch of its own fixed size; a tap flips it and sends value-changed.
class Switch : public Control {
public:
    Switch();
    explicit Switch(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr Size kSize{51, 31};

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    void setOnTintColor(Color color) { onTint_ = color; }
    Color onTintColor() const { return onTint_; }

    Size sizeThatFits(Size) const override { return kSize; }
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

protected:
    void didTapInside() override;
    // After a user's flip (not a programmatic one).
    virtual void didFlip() {}

private:
    bool on_ = false;
    Color onTint_ = Color::rgb(76, 217, 100);
};

}  // namespace platform
