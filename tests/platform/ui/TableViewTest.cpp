/*
 * Drives a TableView through a numbered-row source that also acts as its delegate and counts
 * row-count queries, made cells and the distinct cells returned. The tests cover lazy first
 * layout, cell reuse while scrolling 100 rows, tap selection, reload with a header pinned on top,
 * pull-to-refresh and bottom loader controls, and swipe-to-delete. Layout happens when settle runs
 * pending run-loop work. Geometry follows a 22-point header and 44-point rows in a table at y 64
 * that is 440 points tall.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"

#include <set>

using namespace platform;

namespace {

// A list of numbered rows; counts what it was asked and made.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Returned for every section asked about. Tests change it before reloadData or deletes to
    // change what the table shows.
    int rows = 100;
    int cellsMade = 0;
    int rowCountAsked = 0;
    std::vector<IndexPath> selected;
    // Each returned cell's address is kept. If this set's size equals cellsMade, every cell handed
    // out was one that had been made, so the extra rows used reused cells.
    std::set<const TableViewCell*> distinctCells;

    int numberOfRows(TableView&, int) override
    {
        ++rowCountAsked;
        return rows;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath path) override
    {
        // The table hands back a cell only if it has one with this identifier spare. A cell is
        // made only when it has none.
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "cell");
            ++cellsMade;
        }
        cell->textLabel()->setText("row " + std::to_string(path.row));
        cell->detailTextLabel()->setText("detail");
        distinctCells.insert(cell.get());
        return cell;
    }
    std::string titleForHeader(TableView&, int) override { return "A"; }
    void didSelectRow(TableView& table, IndexPath path) override
    {
        selected.push_back(path);
        // Deselecting at once leaves indexPathForSelectedRow empty afterwards.
        table.deselectRow(path, true);
    }
};

class TableViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = make<TableView>(Rect{0, 64, 320, 440});
        window->addSubview(table);
    }
    // Pending run-loop work includes the table's layout, so counts are asked and cells made only
    // once this runs.
    void settle() { RunLoop::main().runPending(); }

    Rows rows;
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, RowCountsAreAskedAtFirstLayoutNotBefore)
{
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    EXPECT_EQ(rows.rowCountAsked, 0);
    settle();
    EXPECT_GT(rows.rowCountAsked, 0);
}

TEST_F(TableViewTest, CellsAreReusedWhileScrollingThroughALongList)
{
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    settle();
    // 22 for the header, then rows of 44: what fits in 440 points.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    // The limit is 100*44 + 22 - 440 = 3982, the largest offset. Steps of 37 points let rows leave
    // and enter a few at a time.
    for (double y = 0; y <= 100 * 44 + 22 - 440; y += 37) {
        table->setContentOffset({0, y});
        settle();
    }
    table->scrollToRow({0, 99}, ScrollPosition::Bottom, false);
    settle();
    ASSERT_NE(table->cellForRow({0, 99}), nullptr);
    EXPECT_EQ(table->cellForRow({0, 99})->textLabel()->text(), "row 99");
    // Ten rows are visible, so at most two more than that may ever be made.
    EXPECT_LE(rows.cellsMade, 12);
    EXPECT_EQ(rows.distinctCells.size(), static_cast<size_t>(rows.cellsMade));
    EXPECT_NE(ViewQuery::findText("row 99"), nullptr);
    // No view still shows row 0's text, since its cell was reused for later rows.
    EXPECT_EQ(ViewQuery::findText("row 0"), nullptr);
}

TEST_F(TableViewTest, TapSelectsTheRowUnderTheFinger)
{
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    // y = 64 + 22 + 88 + 10 = 184, which is 10 points into the third row, index 2. No settle comes
    // first, so the tap itself must cause layout.
    UserInput::tap({100, 64 + 22 + 44 * 2 + 10});
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], (IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, ReloadTakesNewCountsAndHeaderStaysOnTop)
{
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    settle();
    table->setContentOffset({0, 300});
    settle();
    // The header view's text is the section title with two leading spaces.
    View* header = ViewQuery::findText("  A");
    ASSERT_NE(header, nullptr);
    // At offset 300 the header's frame sits at y 300, the top of the visible area.
    EXPECT_EQ(header->frame().y, 300);
    rows.rows = 3;
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(0), 3);
    // One header plus three rows: 22 + 132 = 154.
    EXPECT_EQ(table->contentSize().height, 22 + 3 * 44);
}

TEST_F(TableViewTest, PullDownShowsTheTextsAndRunsTheRefreshUntilStopped)
{
    rows.rows = 3;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    int refreshes = 0;
    auto refresh = PullRefreshControl::attach(*table, [&] { ++refreshes; });
    settle();
    // A 30-point pull still shows the pull text. A 120-point pull shows the release text.
    // Releasing there starts loading and calls the refresh once.
    UserInput::press({160, 200});
    UserInput::move({160, 230});
    EXPECT_EQ(refresh->statusText(), PullRefreshControl::kPullText);
    UserInput::move({160, 320});
    EXPECT_EQ(refresh->statusText(), PullRefreshControl::kReleaseText);
    UserInput::release({160, 320});
    EXPECT_EQ(refresh->statusText(), PullRefreshControl::kLoadingText);
    EXPECT_EQ(refreshes, 1);
    advance(1);
    // While loading, the table stays pulled down by the control's height.
    EXPECT_EQ(table->contentOffset().y, -PullRefreshControl::kHeight);
    refresh->stopAnimating();
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(refresh->statusText(), PullRefreshControl::kPullText);
}

TEST_F(TableViewTest, DraggingPastTheEndRunsTheBottomLoaderOnce)
{
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    int more = 0;
    auto loader = LoadMoreControl::attach(*table, [&] { ++more; });
    // With the last row at the bottom, dragging 100 points up pulls past the end. The second drag,
    // made while loading, must not call again.
    table->scrollToRow({0, 99}, ScrollPosition::Bottom, false);
    settle();
    UserInput::drag({160, 400}, {160, 300});
    EXPECT_EQ(more, 1);
    EXPECT_TRUE(loader->isLoading());
    UserInput::drag({160, 400}, {160, 300});
    EXPECT_EQ(more, 1);
    loader->stopAnimating();
    EXPECT_FALSE(loader->isLoading());
}

class Editable : public Rows {
public:
    std::vector<IndexPath> deleted;
    bool canEditRow(TableView&, IndexPath) override { return true; }
    void commitDeleteRow(TableView& table, IndexPath path) override
    {
        deleted.push_back(path);
        // The count is lowered before deleteRows, so the table's re-query finds one row fewer.
        --rows;
        table.deleteRows({path});
    }
};

TEST_F(TableViewTest, SwipeOffersDeleteAndTheButtonCommitsIt)
{
    Editable editable;
    editable.rows = 5;
    table->setDataSource(&editable);
    table->setDelegate(&editable);
    settle();
    // rowY = 64 + 22 + 44 + 20 = 150, the middle of row 1. The drag goes 100 points left across
    // it.
    double rowY = 64 + 22 + 44 + 20;
    UserInput::drag({250, rowY}, {150, rowY});
    ASSERT_NE(table->deleteConfirmationButton(), nullptr);
    // The swipe must leave a confirmation button on screen, and tapping it calls commitDeleteRow
    // for the swiped row.
    UserInput::tap(*table->deleteConfirmationButton());
    ASSERT_EQ(editable.deleted.size(), 1u);
    EXPECT_EQ(editable.deleted[0], (IndexPath{0, 1}));
    EXPECT_EQ(table->numberOfRows(0), 4);
}

}  // namespace
