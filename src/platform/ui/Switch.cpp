#include "platform/ui/Switch.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/ControlShapes.h"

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

// A track, filled in the on colour while on, and a white knob at the end it is switched to.
void Switch::draw(Painter& painter, Rect)
{
    const Rect track{0, 0, width(), height()};
    painter.fillPath(capsule(track), isOn() ? onTintColor() : kSwitchOffTrack);
    const double radius = track.height / 2 - 1.5;
    const double x = isOn() ? track.maxX() - track.height / 2 : track.height / 2;
    painter.fillPath(circle({x, track.midY()}, radius + 0.5), kSwitchKnobEdge);
    painter.fillPath(circle({x, track.midY()}, radius), Color::white());
}

}  // namespace platform
