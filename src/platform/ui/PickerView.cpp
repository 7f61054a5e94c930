/*
 * Builds a single-column wheel whose state is turn_, the distance in points it has turned from row
 * 0. layoutSubviews places one Label per row from turn_, and nearestRow rounds turn_ to a row.
 * Taps, drags and mouse-wheel notches move the wheel through turnTo, which clamps turn_ to the
 * rows. settle snaps to the nearest row and reports it through didChooseRow only when it differs
 * from reported_, the row last reported or set in code.
 */
#include "platform/ui/PickerView.h"

#include "platform/base/RunLoop.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& PickerView::classInfo()
{
    static const ClassInfo info("PickerView", &View::classInfo());
    return info;
}

// The default frame is 320 wide and kHeight tall; clipping hides rows that turn past the edges.
PickerView::PickerView() : View(Rect{0, 0, 320, kHeight}) { setClipsToBounds(true); }

// The wheel keeps its own height.
PickerView::PickerView(Rect frame) : View(Rect{frame.x, frame.y, frame.width, kHeight}) { setClipsToBounds(true); }

void PickerView::reloadAllComponents()
{
    auto* source = dataSource_.get();
    // Only component 0 is asked for rows, and a negative count is treated as 0.
    rows_ = source ? std::max(0, source->numberOfRows(*this, 0)) : 0;
    // The old choice is kept within the new count: going from 10 rows to 3 turns row 7 into row 2.
    // reported_ follows it, so a reload reports nothing.
    selected_ = rows_ == 0 ? 0 : std::clamp(selected_, 0, rows_ - 1);
    reported_ = selected_;
    turn_ = selected_ * kRowHeight;
    for (auto& l : labels_) l->removeFromSuperview();
    labels_.clear();
    for (int row = 0; row < rows_; ++row) {
        auto label = std::make_shared<Label>();
        // source is not null here, because rows_ is 0 whenever there is no source.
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
    // Rows out of range are ignored. A pending mouse-wheel settle and a drag are both dropped so
    // that neither settles later and reports.
    if (component != 0 || row < 0 || row >= rows_) return;
    if (wheelRest_) wheelRest_->invalidate();
    wheelRest_.reset();
    dragging_ = false;
    selected_ = reported_ = row;
    turnTo(row * kRowHeight);
}

int PickerView::nearestRow() const
{
    if (rows_ == 0) return 0;
    // Example: a turn of 50 gives 50/36 ≈ 1.39, which rounds to row 1; a turn of 54 gives exactly
    // 1.5, which lround rounds up to row 2.
    return std::clamp(static_cast<int>(std::lround(turn_ / kRowHeight)), 0, rows_ - 1);
}

void PickerView::turnTo(double turn)
{
    // With 5 rows the turn stays within 0 to 4×36 = 144.
    turn_ = std::clamp(turn, 0.0, std::max(0, rows_ - 1) * kRowHeight);
    setNeedsLayout();
}

// The wheel rests on the row nearest the middle; landing on another row than the one last
// reported reports it.
void PickerView::settle()
{
    selected_ = nearestRow();
    turnTo(selected_ * kRowHeight);
    if (selected_ == reported_) return;
    reported_ = selected_;
    // Keeps the view alive while the delegate runs.
    auto keep = weak_from_this().lock();
    didChooseRow(selected_);
}

void PickerView::layoutSubviews()
{
    Rect b = bounds();
    // middle is the top edge of the middle slot; the row whose offset equals turn_ sits there.
    double middle = b.height / 2 - kRowHeight / 2;
    int shown = nearestRow();
    for (int row = 0; row < static_cast<int>(labels_.size()); ++row) {
        Label& label = *labels_[static_cast<size_t>(row)];
        // Example with a height of 216 (middle = 90) and a turn of 72: row 2 sits at y=90 and row
        // 0 at y=18.
        double y = middle + row * kRowHeight - turn_;
        label.setFrame({0, y, b.width, kRowHeight});
        label.setHidden(y + kRowHeight <= 0 || y >= b.height);
        // The row nearest the middle is shown larger and in black.
        label.setFont(Font::system(row == shown ? 21 : 18));
        label.setTextColor(row == shown ? Color::black() : Color::rgb(150, 150, 150));
    }
}

void PickerView::touchesEnded(const Touch& touch)
{
    Point p = touch.locationIn(this);
    double middle = bounds().height / 2 - kRowHeight / 2;
    // Reverses the layout formula. A tap at y=130 with a middle of 90 and a turn of 0 gives
    // floor(40/36) = row 1.
    int row = static_cast<int>(std::floor((p.y - middle + turn_) / kRowHeight));
    if (row < 0 || row >= rows_) return;
    auto keep = weak_from_this().lock();
    // selectRow reports nothing, so the tapped row is reported here, even when it was already
    // chosen.
    selectRow(row);
    didChooseRow(row);
}

View* PickerView::dragTargetFor(Point delta)
{
    // Takes mostly vertical drags, and only when there is more than one row to turn through.
    if (rows_ > 1 && std::fabs(delta.y) >= std::fabs(delta.x)) return this;
    return View::dragTargetFor(delta);
}

void PickerView::dragBegan(Point screen)
{
    // A drag cancels a pending mouse-wheel settle, because the drag's own settle replaces it.
    if (wheelRest_) wheelRest_->invalidate();
    wheelRest_.reset();
    dragging_ = true;
    dragStart_ = screen;
    turnAtDragStart_ = turn_;
}

// The rows follow the finger: moving it up brings the later rows to the middle.
void PickerView::dragMoved(Point screen)
{
    if (!dragging_) return;
    // Both points are converted into this view's coordinates, so the turn follows the finger in
    // points: moving up by 36 turns the wheel one row further.
    Point a = convertFromScreen(dragStart_), b = convertFromScreen(screen);
    turnTo(turnAtDragStart_ - (b.y - a.y));
}

void PickerView::dragEnded(Point screen)
{
    if (!dragging_) return;
    // The final finger position is applied before the wheel snaps.
    dragMoved(screen);
    dragging_ = false;
    settle();
}

bool PickerView::wheelTurned(Point notches)
{
    int step = static_cast<int>(std::lround(notches.y));
    // Returns true whenever there are rows, even when the notch is ignored during a drag or rounds
    // to 0; only an empty wheel lets the event pass on.
    if (rows_ == 0 || step == 0 || dragging_) return rows_ > 0;
    // Steps from the row nearest the middle: from row 3, notches of -1.2 round to -1 and give row
    // 2.
    selected_ = std::clamp(nearestRow() + step, 0, rows_ - 1);
    turnTo(selected_ * kRowHeight);
    // Reported once the notches stop, as a wheel that was spun reports where it came to rest.
    if (wheelRest_) wheelRest_->invalidate();
    std::weak_ptr<Responder> weak = weak_from_this();
    // The timer is replaced on each notch, so it fires kWheelRestSeconds after the last one.
    wheelRest_ = Timer::schedule(seconds(kWheelRestSeconds), false, nullptr, [weak, this](Timer&) {
        auto keep = weak.lock();
        if (!keep) return;
        // The timer's handle is dropped before settle runs.
        wheelRest_.reset();
        settle();
    });
    return true;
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
    // Two 0.5-point lines border the middle slot: with a height of 216, top is 90 and the lines
    // sit at 89.5 and 126.
    painter.fillRect({0, top - 0.5, width(), 0.5}, line);
    painter.fillRect({0, top + kRowHeight, width(), 0.5}, line);
}

}  // namespace platform
