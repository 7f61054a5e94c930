/*
 * Lays out rows from a data source in two stages. First it computes per-section geometry: row tops
 * and heights, and header and footer heights. Then, on each layout pass, it places only the cells
 * and headers that overlap the visible bounds. Changing the source, delegate, row height, header
 * view or footer view only marks the table for reload; ensureLoaded does the work on demand,
 * returning every visible cell to its reuse pool and dropping headers before recomputing.
 * Selection is one optional index path. Taps select rows, leftward drags over editable rows offer
 * a delete button, and an optional index strip on the right edge scrolls to sections.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Width of the section index strip at the right edge.
constexpr double kIndexWidth = 15;
// Least leftward travel, in screen coordinates, for a swipe to show the delete button.
constexpr double kSwipeDistance = 30;

class TableIndexView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("TableIndexView", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

class HeaderTitleView : public Label {
public:
    using Label::Label;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("TableHeaderTitle", &Label::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};
}  // namespace

const ClassInfo& TableView::classInfo()
{
    static const ClassInfo info("TableView", &ScrollView::classInfo());
    return info;
}

TableView::TableView(Rect frame, TableStyle style) : ScrollView(frame), style_(style)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(Color::white());
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* source)
{
    dataSource_ = source;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    tableDelegate_ = delegate;
    // The same object also becomes the scroll view's delegate.
    ScrollView::setDelegate(delegate);
    reloadData();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
    reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    // The old view leaves the table before the new one is added. Rows shift to its height on the
    // next reload.
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(view);
    if (tableHeader_) addSubview(tableHeader_);
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(view);
    if (tableFooter_) addSubview(tableFooter_);
    reloadData();
}

// ---- cells ----

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    // Returns the most recently pooled cell first, after prepareForReuse. Otherwise it builds a
    // cell with the registered factory, and returns null when there is neither. An unknown
    // identifier leaves an empty pool behind.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = factories_.find(identifier);
    if (it != factories_.end() && it->second) return it->second();
    return nullptr;
}

void TableView::registerCellFactory(const std::string& identifier,
                                    std::function<std::shared_ptr<TableViewCell>()> factory)
{
    factories_[identifier] = std::move(factory);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    // Detached and cleared of selection and highlight before pooling, so a reused cell starts
    // plain.
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    // Pooled under the cell's own reuse identifier, not the one it was asked for with.
    pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::reloadData()
{
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::deleteRows(const std::vector<IndexPath>&, bool)
{
    // The index paths and the animation flag are ignored: the whole table reloads at once, and the
    // delete button and the selection are dropped.
    hideDeleteButton();
    selected_.reset();
    reloadData();
    ensureLoaded();
}

void TableView::insertRows(const std::vector<IndexPath>&, bool)
{
    reloadData();
    ensureLoaded();
}

void TableView::ensureLoaded()
{
    if (!needsReload_) return;
    needsReload_ = false;
    // Every visible cell goes back to its pool, so the next layout asks the source for each cell
    // again.
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_.clear();
    for (auto& [section, header] : headers_) header->removeFromSuperview();
    headers_.clear();
    computeGeometry();
    // The selection survives a reload only if its path still exists.
    if (selected_ && !validPath(*selected_)) selected_.reset();
}

void TableView::computeGeometry()
{
    geometry_.clear();
    auto* source = dataSource_.get();
    auto* delegate = tableDelegate_.get();
    // Content starts below the table header's current height.
    double y = tableHeader_ ? tableHeader_->frame().height : 0;
    int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        SectionGeometry g;
        g.top = y;
        std::optional<double> header = delegate ? delegate->heightForHeader(*this, s) : std::nullopt;
        // Uses the delegate's height when it gives one. Otherwise it uses the default header
        // height if the source has a non-empty title, and 0 if not.
        g.headerHeight = header ? *header : (!source->titleForHeader(*this, s).empty() ? headerHeight_ : 0);
        y += g.headerHeight;
        int rows = std::max(0, source->numberOfRows(*this, s));
        for (int r = 0; r < rows; ++r) {
            std::optional<double> h = delegate ? delegate->heightForRow(*this, {s, r}) : std::nullopt;
            g.rowTops.push_back(y);
            // Example: row height 44 after a 22-high header at y 0 puts rows at 22, 66 and 110.
            g.rowHeights.push_back(h ? *h : rowHeight_);
            y += g.rowHeights.back();
        }
        std::optional<double> footer = delegate ? delegate->heightForFooter(*this, s) : std::nullopt;
        g.footerHeight = footer.value_or(0);
        y += g.footerHeight;
        // A section's bottom includes its footer, which layoutHeaders uses to stop a pinned
        // header.
        g.bottom = y;
        geometry_.push_back(std::move(g));
    }
    if (tableFooter_) {
        Rect f = tableFooter_->frame();
        // The footer follows the last section at full width and keeps its own height.
        tableFooter_->setFrame({0, y, bounds().width, f.height});
        y += f.height;
    }
    if (tableHeader_) {
        Rect f = tableHeader_->frame();
        tableHeader_->setFrame({0, 0, bounds().width, f.height});
    }
    setContentSize({bounds().width, y});
}

bool TableView::validPath(IndexPath path)
{
    return path.section >= 0 && path.section < static_cast<int>(geometry_.size()) && path.row >= 0 &&
           path.row < static_cast<int>(geometry_[path.section].rowTops.size());
}

int TableView::numberOfSections()
{
    ensureLoaded();
    // Each query first applies any pending reload.
    return static_cast<int>(geometry_.size());
}

int TableView::numberOfRows(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(geometry_.size())) return 0;
    return static_cast<int>(geometry_[section].rowTops.size());
}

Rect TableView::rectForRow(IndexPath path)
{
    ensureLoaded();
    // An invalid path gives an empty rect.
    if (!validPath(path)) return {};
    const auto& g = geometry_[path.section];
    return {0, g.rowTops[path.row], bounds().width, g.rowHeights[path.row]};
}

Rect TableView::rectForHeader(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(geometry_.size())) return {};
    return {0, geometry_[section].top, bounds().width, geometry_[section].headerHeight};
}

TableViewCell* TableView::cellForRow(IndexPath path)
{
    ensureLoaded();
    auto it = visible_.find(path);
    // Finds only cells now placed, so a valid row that is off screen gives null.
    return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells()
{
    std::vector<TableViewCell*> cells;
    // Does not apply a pending reload, so it reports the cells placed by the last layout.
    for (auto& [path, cell] : visible_) cells.push_back(cell.get());
    return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell)
{
    for (auto& [path, c] : visible_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAt(Point p)
{
    ensureLoaded();
    for (int s = 0; s < static_cast<int>(geometry_.size()); ++s) {
        const auto& g = geometry_[s];
        for (int r = 0; r < static_cast<int>(g.rowTops.size()); ++r)
            if (p.y >= g.rowTops[r] && p.y < g.rowTops[r] + g.rowHeights[r]) return IndexPath{s, r};
    }
    return std::nullopt;
}

// ---- layout ----

void TableView::layoutSubviews()
{
    // Cells are placed first, then headers brought in front of them, and the index last, on top.
    ensureLoaded();
    layoutCells();
    layoutHeaders();
    layoutIndex();
}

void TableView::layoutCells()
{
    Rect b = bounds();
    // The visible band is the bounds, which are in content coordinates.
    double top = b.y, bottom = b.y + b.height;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> keep;
    for (int s = 0; s < static_cast<int>(geometry_.size()); ++s) {
        const auto& g = geometry_[s];
        for (int r = 0; r < static_cast<int>(g.rowTops.size()); ++r) {
            double y = g.rowTops[r], h = g.rowHeights[r];
            // Skips rows wholly outside the band, including ones that only touch its edge, and
            // rows of zero height.
            if (y + h <= top || y >= bottom || h <= 0) continue;
            IndexPath path{s, r};
            auto it = visible_.find(path);
            std::shared_ptr<TableViewCell> cell;
            if (it != visible_.end()) {
                // A cell already shown is kept. It is taken out of visible_, so what is left there
                // afterwards is the rows that scrolled off.
                cell = it->second;
                visible_.erase(it);
            } else if (auto* source = dataSource_.get()) {
                cell = source->cellForRow(*this, path);
                // If the source gives no cell, the row stays empty.
                if (!cell) continue;
                // willDisplayCell runs only for newly obtained cells, not for ones already shown.
                if (auto* d = tableDelegate_.get()) d->willDisplayCell(*this, *cell, path);
            }
            if (!cell) continue;
            cell->setFrame({0, y, b.width, h});
            cell->setSelected(selected_ == path);
            // Inserted at index 0, behind headers, the index strip and any other subviews.
            if (cell->superview() != this) insertSubviewAt(cell, 0);
            keep[path] = cell;
        }
    }
    // Cells no longer in view go back to their pools.
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_ = std::move(keep);
}

void TableView::layoutHeaders()
{
    Rect b = bounds();
    auto* delegate = tableDelegate_.get();
    auto* source = dataSource_.get();
    std::map<int, std::shared_ptr<View>> keep;
    for (int s = 0; s < static_cast<int>(geometry_.size()); ++s) {
        const auto& g = geometry_[s];
        // Skips sections with no header height and sections wholly outside the bounds.
        if (g.headerHeight <= 0 || g.bottom <= b.y || g.top >= b.y + b.height) continue;
        std::shared_ptr<View> header;
        if (auto it = headers_.find(s); it != headers_.end()) {
            header = it->second;
            headers_.erase(it);
        } else {
            header = delegate ? delegate->viewForHeader(*this, s) : nullptr;
            // Without a delegate view, a bold title label from titleForHeader, prefixed with two
            // spaces.
            if (!header && source) {
                auto title = std::make_shared<HeaderTitleView>();
                title->setText("  " + source->titleForHeader(*this, s));
                title->setFont(Font::boldSystem(14));
                title->setBackgroundColor(Color::rgb(247, 247, 247));
                header = title;
            }
        }
        if (!header) continue;
        // A plain table keeps the header of the section in view at its top.
        double y = g.top;
        // Example: section top 100, bottom 400, header 22, no footer. At b.y 250 the header sits
        // at 250, at b.y 390 it stops at 378, and at b.y 50 it stays at 100. std::max covers a
        // section shorter than its header and footer.
        if (style_ == TableStyle::Plain) y = std::clamp(b.y, g.top, std::max(g.top, g.bottom - g.headerHeight - g.footerHeight));
        header->setFrame({0, y, b.width, g.headerHeight});
        if (header->superview() != this) addSubview(header);
        bringSubviewToFront(header.get());
        keep[s] = header;
    }
    // Headers left here have scrolled out; they are removed and not reused.
    for (auto& [s, header] : headers_) header->removeFromSuperview();
    headers_ = std::move(keep);
}

void TableView::layoutIndex()
{
    auto* source = dataSource_.get();
    std::vector<std::string> titles = source ? source->sectionIndexTitles(*this) : std::vector<std::string>{};
    // No titles means no strip, and any old strip is removed.
    if (titles.empty()) {
        if (indexView_) indexView_->removeFromSuperview();
        indexView_.reset();
        return;
    }
    Rect b = bounds();
    if (!indexView_) indexView_ = std::make_shared<TableIndexView>();
    if (indexView_->superview() != this) addSubview(indexView_);
    bringSubviewToFront(indexView_.get());
    indexView_->setFrame({b.width - kIndexWidth, b.y, kIndexWidth, b.height});
    // The title labels are rebuilt on every layout pass.
    indexView_->removeAllSubviews();
    // Each title gets at most 16 points, and the column is centred in the strip. Example: 10
    // titles and height 480 give step 16 and top (480 − 160) / 2 = 160.
    double step = std::min(16.0, b.height / static_cast<double>(titles.size()));
    double top = (b.height - step * static_cast<double>(titles.size())) / 2;
    for (size_t i = 0; i < titles.size(); ++i) {
        auto label = std::make_shared<Label>(Rect{0, top + step * static_cast<double>(i), kIndexWidth, step});
        label->setText(titles[i]);
        label->setFont(Font::boldSystem(11));
        label->setTextColor(indexColor_);
        label->setTextAlignment(TextAlignment::Center);
        std::string title = titles[i];
        int index = static_cast<int>(i);
        std::weak_ptr<Responder> weak = weak_from_this();
        label->addTapGesture([weak, this, title, index](View&) {
            // The tap does nothing once the table is gone.
            if (!weak.lock()) return;
            auto* source = dataSource_.get();
            // Without a source at tap time, the title's position is taken as the section.
            int section = source ? source->sectionForSectionIndexTitle(*this, title, index) : index;
            if (section < 0 || section >= static_cast<int>(geometry_.size())) return;
            Point max = maximumOffset();
            // Puts the section's top at the top of the bounds, held to the largest offset, without
            // animation.
            setContentOffset({contentOffset().x, std::min(geometry_[section].top, max.y)}, false);
        });
        label->setUserInteractionEnabled(true);
        indexView_->addSubview(label);
    }
}

// ---- selection and scrolling ----

void TableView::selectRow(std::optional<IndexPath> path, bool animated, ScrollPosition position)
{
    ensureLoaded();
    if (selected_)
        if (auto* old = cellForRow(*selected_)) old->setSelected(false, animated);
    // An empty or invalid path clears the selection and scrolls nowhere.
    selected_ = path && validPath(*path) ? path : std::nullopt;
    if (!selected_) return;
    if (auto* cell = cellForRow(*selected_)) cell->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRow(*selected_, position, animated);
}

void TableView::deselectRow(IndexPath path, bool animated)
{
    // Only the currently selected path can be deselected.
    if (selected_ != path) return;
    selected_.reset();
    if (auto* cell = cellForRow(path)) cell->setSelected(false, animated);
}

void TableView::scrollToRow(IndexPath path, ScrollPosition position, bool animated)
{
    Rect row = rectForRow(path);
    // rectForRow gives an empty rect for invalid paths, so they stop here; a valid row of zero
    // height still scrolls.
    if (row.height <= 0 && !validPath(path)) return;
    Rect b = bounds();
    double y = b.y;
    switch (position) {
    case ScrollPosition::Top: y = row.y; break;
    case ScrollPosition::Middle: y = row.midY() - b.height / 2; break;
    case ScrollPosition::Bottom: y = row.maxY() - b.height; break;
    case ScrollPosition::None:
        // None scrolls as little as needed: only when the row pokes above or below the bounds, and
        // otherwise the offset stays.
        if (row.y < b.y) y = row.y;
        else if (row.maxY() > b.maxY()) y = row.maxY() - b.height;
        break;
    }
    Point min = minimumOffset(), max = maximumOffset();
    // Clamped to the scroll limits; x stays as it is.
    setContentOffset({b.x, std::clamp(y, min.y, max.y)}, animated);
}

void TableView::touchesEnded(const Touch& touch)
{
    // While the delete button shows, a touch only hides it.
    if (deleteButton_) {
        hideDeleteButton();
        return;
    }
    if (!allowsSelection_) return ScrollView::touchesEnded(touch);
    // A touch on a section header or the index is not a row's.
    for (auto& [section, header] : headers_)
        if (touch.view && touch.view->isDescendantOf(header.get())) return ScrollView::touchesEnded(touch);
    // Touches on the index end here without the scroll view; the labels' tap gestures act on them.
    if (touch.view && indexView_ && touch.view->isDescendantOf(indexView_.get())) return;
    if (touch.view && tableHeader_ && touch.view->isDescendantOf(tableHeader_.get())) return ScrollView::touchesEnded(touch);
    auto path = indexPathForRowAt(touch.locationIn(this));
    if (!path) return ScrollView::touchesEnded(touch);
    // Holds the table alive while the delegate runs.
    auto keep = weak_from_this().lock();
    // The selection is set before the delegate is told.
    selectRow(path, false);
    if (auto* d = tableDelegate_.get()) d->didSelectRow(*this, *path);
}

// ---- swipe to delete ----

View* TableView::dragTargetFor(Point delta)
{
    // A mostly horizontal leftward drag is claimed by the table itself whenever it has a data
    // source; any other drag is left to the scroll view.
    if (std::fabs(delta.x) > std::fabs(delta.y) && delta.x < 0 && dataSource_.get()) return this;
    return ScrollView::dragTargetFor(delta);
}

void TableView::dragBegan(Point screen)
{
    // The row is found in content coordinates, while the swipe distance is measured in screen
    // coordinates.
    Point a = convertFromScreen(screen);
    swipeStart_ = screen;
    swiping_ = false;
    auto path = indexPathForRowAt(a);
    auto* source = dataSource_.get();
    // A leftward swipe over a row that can be deleted offers its delete button.
    if (path && source && source->canEditRow(*this, *path)) {
        swiping_ = true;
        swiped_ = path;
        return;
    }
    // Over a row that cannot be edited, or no row, the drag scrolls as usual.
    ScrollView::dragBegan(screen);
}

void TableView::dragMoved(Point screen)
{
    // During a swipe the scroll view gets no moves, so the content stays still.
    if (!swiping_) ScrollView::dragMoved(screen);
}

void TableView::dragEnded(Point screen)
{
    if (!swiping_) return ScrollView::dragEnded(screen);
    swiping_ = false;
    // Example: a start at x 300 and an end at 260 is 40 points leftward, at least 30, so the
    // button shows; 20 points does nothing.
    if (swipeStart_.x - screen.x < kSwipeDistance || !swiped_) return;
    hideDeleteButton();
    Rect row = rectForRow(*swiped_);
    // 80 wide at the row's right end, in content coordinates, so it scrolls with the row.
    deleteButton_ = std::make_shared<Button>(Rect{row.maxX() - 80, row.y, 80, row.height});
    deleteButton_->setTitle("删除");
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->setBackgroundColor(Color::rgb(255, 59, 48));
    IndexPath path = *swiped_;
    std::weak_ptr<Responder> weak = weak_from_this();
    // A tap hides the button, then asks the source to delete the path saved when the swipe began.
    deleteButton_->addAction(TouchUpInside, [weak, this, path](Control&) {
        if (!weak.lock()) return;
        hideDeleteButton();
        if (auto* source = dataSource_.get()) source->commitDeleteRow(*this, path);
    });
    addSubview(deleteButton_);
}

Button* TableView::deleteConfirmationButton() const { return deleteButton_.get(); }

void TableView::hideDeleteButton()
{
    if (deleteButton_) deleteButton_->removeFromSuperview();
    deleteButton_.reset();
}

// Along the row's bottom edge, within the separator inset, in the row's own coordinates.
void TableView::drawRowSeparator(const View& row, Painter& painter) const
{
    if (separatorStyle() == SeparatorStyle::None)
        return;
    // Half a point: one pixel of the picture.
    constexpr double kLine = 0.5;
    // Example: on a row 44 high, the line runs from y 43.5 to 44, between the left and right
    // insets.
    const EdgeInsets inset = separatorInset();
    painter.fillRect({inset.left, row.height() - kLine, row.width() - inset.left - inset.right, kLine},
                     separatorColor());
}

}  // namespace platform
