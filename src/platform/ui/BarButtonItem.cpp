/*
 * The factory functions build each kind of toolbar item through the private constructor, so every
 * item is owned by a shared_ptr. Spaces carry no action; image items carry a name, a style and an
 * action. trigger calls the action with the item itself.
 */
#include "platform/ui/BarButtonItem.h"

namespace platform {

BarButtonItem::BarButtonItem(Kind kind, double width, std::string imageName, Style style, Action action)
    : kind_(kind), width_(width), imageName_(std::move(imageName)), style_(style), action_(std::move(action))
{
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width)
{
    // make_shared cannot reach the private constructor, so new is wrapped directly.
    return std::shared_ptr<BarButtonItem>(new BarButtonItem(Kind::FixedSpace, width, {}, Style::Plain, nullptr));
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace()
{
    return std::shared_ptr<BarButtonItem>(new BarButtonItem(Kind::FlexibleSpace, 0, {}, Style::Plain, nullptr));
}

std::shared_ptr<BarButtonItem> BarButtonItem::image(std::string name, Style style, Action action)
{
    return std::shared_ptr<BarButtonItem>(new BarButtonItem(Kind::Image, 0, std::move(name), style, std::move(action)));
}

void BarButtonItem::trigger()
{
    // shared_from_this relies on factory ownership; it keeps the item alive if the action drops
    // its last owner.
    auto keep = shared_from_this();
    if (action_) action_(*this);
}

}  // namespace platform
