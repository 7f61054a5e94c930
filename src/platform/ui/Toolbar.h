#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {

class BarButtonItem;
class Button;

// A bar of items laid out left to right: fixed spaces keep their width, flexible spaces share
// what is left, image items become buttons (their images in the bar's tint colour; a bordered
// item gets a rounded outline). The bar tint colour fills the bar.
class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kItemWidth = 44;
    static constexpr double kEdgeMargin = 6;

    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    Color barTintColor() const { return barTint_; }
    void setBarTintColor(Color color);
    // The button that shows an image item of this bar; null for spaces and other bars' items.
    Button* buttonFor(const BarButtonItem& item) const;

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_;   // one per item, null for spaces
    Color barTint_ = Color::rgb(247, 247, 247);
};

}  // namespace platform
