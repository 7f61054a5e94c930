#pragma once

#include "platform/ui/SignalButton.h"

// A picture-only button: the picture at its own size, centred in the whole button, no title,
// and the same look while pressed.
class chooseBtn : public platform::SignalButton {
public:
    explicit chooseBtn(platform::Rect frame);
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setHighlighted(bool) override {}

protected:
    platform::Rect imageRectForContentRect(platform::Rect content) const override;
    platform::Rect titleRectForContentRect(platform::Rect) const override { return {}; }
};
