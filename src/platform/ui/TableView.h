#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Button;
class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath path) = 0;
    virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
    virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index) { return index; }
    virtual bool canEditRow(TableView&, IndexPath) { return false; }
    // The user confirmed deleting the row (swipe, then the delete button).
    virtual void commitDeleteRow(TableView&, IndexPath) {}
};

// Optional answers are "not given": the table then uses its own defaults.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeader(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> heightForFooter(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
};

enum class TableStyle { Plain, Grouped };
enum class SeparatorStyle { None, SingleLine };
enum class ScrollPosition { None, Top, Middle, Bottom };

// A list of rows in sections. Only the rows in view have cells: a row scrolled out gives its
// cell back to the reuse pool of its identifier, and the data source asks for it again with
// dequeueReusableCell. The row counts are asked for at the first layout and at each reload.
// Section headers stay at the top while their section scrolls under them (plain style).
class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = {}, TableStyle style = TableStyle::Plain);
    ~TableView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    TableStyle style() const { return style_; }
    void setDataSource(TableViewDataSource* source);
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    TableViewDelegate* tableDelegate() const { return tableDelegate_.get(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double height) { headerHeight_ = height; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
    void setSeparatorColor(Color color) { separatorColor_ = color; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorInset(EdgeInsets inset) { separatorInset_ = inset; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSectionIndexColor(Color color) { indexColor_ = color; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    void setTableHeaderView(std::shared_ptr<View> view);
    View* tableHeaderView() const { return tableHeader_.get(); }
    void setTableFooterView(std::shared_ptr<View> view);
    View* tableFooterView() const { return tableFooter_.get(); }

    // ---- cells ----
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // Prototype rows: dequeue makes one when the pool is empty.
    void registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
    void reloadData();
    // Rows changed in the data source: the table takes the new counts.
    void deleteRows(const std::vector<IndexPath>& paths, bool animated = true);
    void insertRows(const std::vector<IndexPath>& paths, bool animated = true);

    int numberOfSections();
    int numberOfRows(int section);
    TableViewCell* cellForRow(IndexPath path);
    std::vector<TableViewCell*> visibleCells();
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    std::optional<IndexPath> indexPathForRowAt(Point contentPoint);
    Rect rectForRow(IndexPath path);
    Rect rectForHeader(int section);

    // ---- selection and scrolling ----
    void selectRow(std::optional<IndexPath> path, bool animated, ScrollPosition position = ScrollPosition::None);
    void deselectRow(IndexPath path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRow(IndexPath path, ScrollPosition position, bool animated);

    // The delete button shown after a swipe, if any.
    Button* deleteConfirmationButton() const;

    void layoutSubviews() override;
    void touchesEnded(const Touch& touch) override;
    View* dragTargetFor(Point delta) override;
    void dragBegan(Point screen) override;
    void dragMoved(Point screen) override;
    void dragEnded(Point screen) override;

    void drawRowSeparator(const View& row, Painter& painter) const override;

private:
    struct SectionGeometry {
        double top = 0, headerHeight = 0, footerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        double bottom = 0;
    };

    TableStyle style_;
    WeakRef<TableViewDataSource> dataSource_;
    WeakRef<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44, headerHeight_ = 22;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    Color indexColor_ = Color::rgb(0, 122, 255);
    bool allowsSelection_ = true;
    std::shared_ptr<View> tableHeader_, tableFooter_;

    bool needsReload_ = true;
    std::vector<SectionGeometry> geometry_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::shared_ptr<View> indexView_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> swiped_;
    std::shared_ptr<Button> deleteButton_;
    bool swiping_ = false;
    Point swipeStart_;

    void ensureLoaded();
    void computeGeometry();
    void layoutCells();
    void layoutHeaders();
    void layoutIndex();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void hideDeleteButton();
    bool validPath(IndexPath path);
};

}  // namespace platform
