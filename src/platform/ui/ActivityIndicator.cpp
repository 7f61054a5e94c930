#include "platform/ui/ActivityIndicator.h"

namespace platform {

const ClassInfo& ActivityIndicator::classInfo()
{
    static const ClassInfo info("ActivityIndicator", &View::classInfo());
    return info;
}

ActivityIndicator::ActivityIndicator(ActivityStyle style) : style_(style)
{
    Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setHidden(true);
    if (style == ActivityStyle::Gray) color_ = Color::rgb(128, 128, 128);
}

void ActivityIndicator::setStyle(ActivityStyle style)
{
    style_ = style;
    sizeToFit();
}

Size ActivityIndicator::sizeThatFits(Size) const
{
    return style_ == ActivityStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicator::startAnimating()
{
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating()
{
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    setHidden(hides && !animating_);
}

}  // namespace platform
