/*
 * Turns a list of bar items into image buttons and places them in a row. setItems rebuilds the
 * buttons and keeps buttons_ index-aligned with items_, holding null for each space item.
 * layoutSubviews and buttonFor both depend on that alignment. Layout sums fixed widths, splits
 * what is left among flexible spaces, and places buttons from the left margin.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace platform {

const ClassInfo& Toolbar::classInfo()
{
    // Built once on first call, with View's info as its parent.
    static const ClassInfo info("Toolbar", &View::classInfo());
    return info;
}

Toolbar::Toolbar() : Toolbar(Rect{0, 0, 320, 44}) {}

Toolbar::Toolbar(Rect frame) : View(frame)
{
    // Fills the bar with the default tint until setBarTintColor replaces it.
    setBackgroundColor(barTint_);
}

void Toolbar::setBarTintColor(Color color)
{
    barTint_ = color;
    setBackgroundColor(color);
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    // Old buttons leave the view tree before the vectors are replaced, so no stale button stays on
    // the bar.
    for (auto& button : buttons_)
        if (button) button->removeFromSuperview();
    buttons_.clear();
    items_ = std::move(items);
    for (auto& item : items_) {
        std::shared_ptr<Button> button;
        if (item->kind() == BarButtonItem::Kind::Image) {
            button = std::make_shared<Button>(Rect{0, 0, kItemWidth, height()});
            button->setImageNamed(item->imageName());
            button->setShowsTouchWhenHighlighted(true);
            if (item->style() == BarButtonItem::Style::Bordered) {
                button->setBorderWidth(1);
                // The tint is read when setItems runs.
                button->setBorderColor(tintColor());
                button->setCornerRadius(4);
            }
            // The action holds the item weakly, so a button outliving its item triggers nothing.
            std::weak_ptr<BarButtonItem> weak = item;
            button->addAction(TouchUpInside, [weak](Control&) {
                if (auto alive = weak.lock()) alive->trigger();
            });
            addSubview(button);
        }
        // Pushed even when null, keeping index i of buttons_ matched to items_[i].
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

Button* Toolbar::buttonFor(const BarButtonItem& item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item) return buttons_[i].get();
    return nullptr;
}

void Toolbar::layoutSubviews()
{
    double fixed = 0;
    int flexible = 0;
    for (auto& item : items_) {
        switch (item->kind()) {
        case BarButtonItem::Kind::FixedSpace: fixed += item->width(); break;
        case BarButtonItem::Kind::FlexibleSpace: ++flexible; break;
        case BarButtonItem::Kind::Image: fixed += kItemWidth; break;
        }
    }
    const double room = width() - 2 * kEdgeMargin - fixed;
    // Example: width 320 with items Image, FlexibleSpace, Image gives fixed 88, room 320 - 12 - 88
    // = 220, share 220. Buttons land at x 6 and 270, ending at 314. When room is 0 or less,
    // flexible spaces take no width.
    const double share = flexible > 0 && room > 0 ? room / flexible : 0;
    double x = kEdgeMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        switch (items_[i]->kind()) {
        case BarButtonItem::Kind::FixedSpace: x += items_[i]->width(); break;
        case BarButtonItem::Kind::FlexibleSpace: x += share; break;
        case BarButtonItem::Kind::Image:
            buttons_[i]->setFrame({x, 0, kItemWidth, height()});
            x += kItemWidth;
            break;
        }
    }
}

}  // namespace platform
