#include "platform/ui/PickerView.h"

#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& PickerView::classInfo()
{
    static const ClassInfo info("PickerView", &View::classInfo());
    return info;
}

PickerView::PickerView() : View(Rect{0, 0, 320, kHeight}) { setClipsToBounds(true); }

// The wheel keeps its own height.
PickerView::PickerView(Rect frame) : View(Rect{frame.x, frame.y, frame.width, kHeight}) { setClipsToBounds(true); }

void PickerView::reloadAllComponents()
{
    auto* source = dataSource_.get();
    rows_ = source ? std::max(0, source->numberOfRows(*this, 0)) : 0;
    selected_ = rows_ == 0 ? 0 : std::clamp(selected_, 0, rows_ - 1);
    for (auto& l : labels_) l->removeFromSuperview();
    labels_.clear();
    for (int row = 0; row < rows_; ++row) {
        auto label = std::make_shared<Label>();
        label->setText(source->titleForRow(*this, row, 0));
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
        labels_.push_back(label);
    }
    setNeedsLayout();
}

int PickerView::numberOfRows(int component) { return component == 0 ? rows_ : 0; }

void PickerView::selectRow(int row, int component, bool)
{
    if (component != 0 || row < 0 || row >= rows_) return;
    selected_ = row;
    setNeedsLayout();
}

void PickerView::layoutSubviews()
{
    Rect b = bounds();
    double middle = b.height / 2 - kRowHeight / 2;
    for (int row = 0; row < static_cast<int>(labels_.size()); ++row) {
        Label& label = *labels_[static_cast<size_t>(row)];
        double y = middle + (row - selected_) * kRowHeight;
        label.setFrame({0, y, b.width, kRowHeight});
        label.setHidden(y + kRowHeight <= 0 || y >= b.height);
        label.setFont(Font::system(row == selected_ ? 21 : 18));
        label.setTextColor(row == selected_ ? Color::black() : Color::rgb(150, 150, 150));
    }
}

void PickerView::touchesEnded(const Touch& touch)
{
    Point p = touch.locationIn(this);
    double middle = bounds().height / 2 - kRowHeight / 2;
    int row = selected_ + static_cast<int>(std::floor((p.y - middle) / kRowHeight));
    if (row < 0 || row >= rows_) return;
    auto keep = weak_from_this().lock();
    selectRow(row);
    didChooseRow(row);
}

void PickerView::didChooseRow(int row)
{
    if (auto* d = delegate_.get()) d->didSelectRow(*this, row, 0);
}

// Hairlines above and below the chosen row in the middle; the rows are its labels.
void PickerView::draw(Painter& painter, Rect)
{
    const Color line = Color::rgb(200, 199, 204);
    const double top = height() / 2 - kRowHeight / 2;
    painter.fillRect({0, top - 0.5, width(), 0.5}, line);
    painter.fillRect({0, top + kRowHeight, width(), 0.5}, line);
}

}  // namespace platform
