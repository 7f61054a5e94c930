/*
 * Holds a screen's bar buttons, back-button choice and title view; each setter stores the value
 * and then calls the one process-wide change listener.
 */
#include "platform/ui/NavigationItem.h"

namespace platform {

namespace {
// A single plain function slot: setting it again replaces the earlier listener, and while it is
// null a change is not reported anywhere.
void (*gListener)() = nullptr;
}

void NavigationItem::notifyChanged()
{
    if (gListener) gListener();
}

void NavigationItem::setChangeListener(void (*listener)()) { gListener = listener; }

void NavigationItem::setLeftButton(std::optional<BarButton> button)
{
    left_ = std::move(button);
    notifyChanged();
}

void NavigationItem::setRightButton(std::optional<BarButton> button)
{
    right_ = std::move(button);
    notifyChanged();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    hidesBackButton_ = hides;
    notifyChanged();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    titleView_ = std::move(view);
    notifyChanged();
}

}  // namespace platform
