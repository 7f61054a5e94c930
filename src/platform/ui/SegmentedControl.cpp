/*
 * Shows one centred Label per item in equal-width columns, draws the rounded outline and the
 * dividers itself, and tracks the selection as an index or kNoSegment. setItems and
 * setSelectedSegmentIndex turn any out-of-range index into kNoSegment and request a layout,
 * because label colours are only set in layoutSubviews. A tap maps its x position to a column;
 * landing on another segment selects it, then sends ValueChanged, then calls didChooseSegment.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"

#include <numbers>

namespace platform {

const ClassInfo& SegmentedControl::classInfo()
{
    static const ClassInfo info("SegmentedControl", &Control::classInfo());
    return info;
}

// Starts 29 points tall and zero wide; the caller sets the width.
SegmentedControl::SegmentedControl() : Control(Rect{0, 0, 0, 29}) {}

SegmentedControl::SegmentedControl(std::vector<std::string> items) : Control(Rect{0, 0, 0, 29})
{
    setItems(std::move(items));
}

void SegmentedControl::setItems(std::vector<std::string> items)
{
    items_ = std::move(items);
    // The old labels leave the view hierarchy before they are dropped, so they do not linger on
    // screen.
    for (auto& l : labels_) l->removeFromSuperview();
    labels_.clear();
    for (auto& item : items_) {
        auto label = std::make_shared<Label>();
        label->setText(item);
        label->setFont(Font::system(13));
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
        labels_.push_back(label);
    }
    // A selection still in range survives; e.g. index 3 with two new items becomes kNoSegment.
    if (selected_ >= static_cast<int>(items_.size())) selected_ = kNoSegment;
    setNeedsLayout();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : kNoSegment;
    setNeedsLayout();
}

Rect SegmentedControl::segmentFrame(size_t index) const
{
    Rect b = bounds();
    // No items gives width 0 and avoids dividing by zero. Example: 300 wide with 3 items gives w
    // 100, and segment 2 starts at x 200.
    double w = items_.empty() ? 0 : b.width / static_cast<double>(items_.size());
    return {w * static_cast<double>(index), 0, w, b.height};
}

void SegmentedControl::layoutSubviews()
{
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setFrame(segmentFrame(i));
        // The chosen label is filled with the tint and gets white text; the others get tint text
        // on a clear fill.
        bool chosen = static_cast<int>(i) == selected_;
        labels_[i]->setTextColor(chosen ? Color::white() : tintColor());
        labels_[i]->setBackgroundColor(chosen ? tintColor() : Color::clear());
    }
}

void SegmentedControl::didTapInside()
{
    if (items_.empty()) return;
    Rect b = bounds();
    // Example: x 250 in a 300-wide, 3-item control gives 250 / 100 = 2.5, truncated to 2.
    int index = static_cast<int>(lastTouchLocation().x / (b.width / static_cast<double>(items_.size())));
    // A tap on the selected segment sends nothing.
    if (index < 0 || index >= static_cast<int>(items_.size()) || index == selected_) return;
    setSelectedSegmentIndex(index);
    sendActions(ValueChanged);
    didChooseSegment(index);
}

std::string SegmentedControl::stateText() const
{
    // Gives e.g. "segment=-1" with nothing selected, followed by the base control's text when it
    // has any.
    std::string s = "segment=" + std::to_string(selected_);
    std::string base = Control::stateText();
    return base.empty() ? s : s + " " + base;
}

// The outline in the tint colour and the lines between segments; the segments' titles (and the
// chosen one's fill) are its labels.
void SegmentedControl::draw(Painter& painter, Rect)
{
    const size_t count = numberOfSegments();
    if (count == 0)
        return;
    const Color tint = tintColor();
    constexpr double kRadius = 4;
    Path outline;
    // A half-point inset centres the 1-point stroke inside the bounds.
    const Rect box{0.5, 0.5, width() - 1, height() - 1};
    const double pi = std::numbers::pi;
    // Four quarter-circle arcs trace the corners clockwise from the top-left; close() joins the
    // last to the first.
    outline.arc({box.x + kRadius, box.y + kRadius}, kRadius, pi, 1.5 * pi);
    outline.arc({box.maxX() - kRadius, box.y + kRadius}, kRadius, 1.5 * pi, 2 * pi);
    outline.arc({box.maxX() - kRadius, box.maxY() - kRadius}, kRadius, 0, 0.5 * pi);
    outline.arc({box.x + kRadius, box.maxY() - kRadius}, kRadius, 0.5 * pi, pi);
    outline.close();
    painter.strokePath(outline, StrokeStyle{tint, 1});
    const double segment = width() / static_cast<double>(count);
    // One divider per boundary (count - 1 of them), each 1 point wide and centred on it; e.g. 300
    // wide with 3 segments gives dividers at x 99.5 and 199.5.
    for (size_t i = 1; i < count; ++i)
        painter.fillRect({segment * static_cast<double>(i) - 0.5, 0, 1, height()}, tint);
}

}  // namespace platform
