/*
 * Draws a spinner of kSteps spokes whose darkest spoke, phase_, moves one step each time the
 * ViewTicker fires. startAnimating and stopAnimating set the animating flag and switch the ticker
 * on or off. didMoveToWindow pauses the ticker while the view has no window and resumes it when it
 * gets one back. draw reads phase_ and reports each drawn frame to the ticker. Whether the view is
 * hidden follows both the animating flag and hidesWhenStopped_.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

const ClassInfo& ActivityIndicator::classInfo()
{
    static const ClassInfo info("ActivityIndicator", &View::classInfo());
    return info;
}

// The view takes its style's size before anything lays it out, and starts hidden because it is not
// animating. Only Gray replaces the white default colour, and only here.
ActivityIndicator::ActivityIndicator(ActivityStyle style) : style_(style)
{
    Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setHidden(true);
    if (style == ActivityStyle::Gray) color_ = Color::rgb(128, 128, 128);
}

// Only the size follows the new style; color_ keeps whatever it had, so switching to Gray after
// construction does not turn the spinner gray.
void ActivityIndicator::setStyle(ActivityStyle style)
{
    style_ = style;
    sizeToFit();
}

Size ActivityIndicator::sizeThatFits(Size) const
{
    // The offered size is ignored: WhiteLarge is 37x37 and every other style is 20x20.
    return style_ == ActivityStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicator::startAnimating()
{
    animating_ = true;
    setHidden(false);
    if (!turner_.isActive()) turner_.setActive(true);
}

void ActivityIndicator::stopAnimating()
{
    animating_ = false;
    turner_.setActive(false);
    // phase_ is left where it stopped, so a restart continues from the same spoke.
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::didMoveToWindow()
{
    // Off the screen it costs nothing; back on it, it turns again.
    turner_.setActive(animating_ && window());
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // The view is hidden only while it hides when stopped and is not animating, so turning hiding
    // off shows a stopped spinner at once.
    setHidden(hides && !animating_);
}

// Twelve spokes fading around the circle from the one the turn has reached.
void ActivityIndicator::draw(Painter& painter, Rect)
{
    // The ticker is told of a drawn frame only while the spinner animates.
    if (animating_) turner_.viewDrawn();
    // For 20x20, radius is 10 and the stroke is max(1.5, 2) = 2 wide, so each spoke runs from 4.5
    // to 9 points out from the centre.
    const double radius = std::min(width(), height()) / 2;
    const Point center{width() / 2, height() / 2};
    StrokeStyle spoke;
    spoke.width = std::max(1.5, radius / 5);
    spoke.cap = LineCap::Round;
    for (int i = 0; i < kSteps; ++i) {
        // The darkest spoke leads clockwise, the paler ones trailing behind it.
        const double angle = (phase_ - i) * 2 * std::numbers::pi / kSteps;
        Color shade = color();
        // Alpha falls off with i: i = 0 gives 0.25 + 0.75 * 12/12 = 1.0, and i = 11 gives 0.25 +
        // 0.75 * 1/12 = 0.3125 of the colour's alpha.
        shade.a = static_cast<uint8_t>(shade.a * (0.25 + 0.75 * (kSteps - i) / double(kSteps)));
        spoke.color = shade;
        Path path;
        path.moveTo(center.x + std::cos(angle) * radius * 0.45, center.y + std::sin(angle) * radius * 0.45);
        // The end is pulled in by half the stroke width so that the round cap stays inside the
        // radius.
        path.lineTo(center.x + std::cos(angle) * (radius - spoke.width / 2),
                    center.y + std::sin(angle) * (radius - spoke.width / 2));
        painter.strokePath(path, spoke);
    }
}

}  // namespace platform
