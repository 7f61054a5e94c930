#include "platform/ui/Switch.h"

namespace platform {

const ClassInfo& Switch::classInfo()
{
    static const ClassInfo info("Switch", &Control::classInfo());
    return info;
}

// The switch keeps its own size whatever frame it is given, as the platform's does.
Switch::Switch() : Control(Rect{0, 0, kSize.width, kSize.height}) {}

Switch::Switch(Rect frame) : Control(Rect{frame.x, frame.y, kSize.width, kSize.height}) {}

void Switch::setOn(bool on, bool) { on_ = on; setNeedsDisplay(); }

void Switch::didTapInside()
{
    setOn(!on_);
    sendActions(ValueChanged);
    didFlip();
}

std::string Switch::stateText() const
{
    std::string s = on_ ? "on" : "off";
    std::string base = Control::stateText();
    return base.empty() ? s : s + " " + base;
}

}  // namespace platform
