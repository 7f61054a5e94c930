/*
 * Checks that the shared interface resource builds a fresh screen from each registered screen
 * factory and gives null for an unknown identifier. It also checks that registered cell factories
 * reach a table, so its dequeued rows carry the prototype's tagged subviews. The resource is
 * process-wide, so the test clears it before registering and again at the end, and no other test
 * sees these identifiers.
 */
#include "UiTestSupport.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

class StandInHistoryBoard : public ScreenBoard {};

class Prototypes : public TableViewDataSource {
public:
    // Every section reports two rows, so layout asks for more than one cell and each comes through
    // the dequeue below.
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath) override
    {
        // Dequeuing "cell1" depends on the table having been given that factory by registerCells,
        // which is why registration comes before the data source is set.
        return table.dequeueReusableCell("cell1");
    }
};

TEST(InterfaceResourceTest, MakesScreensAndPrototypeRowsByIdentifier)
{
    RunLoop::main().reset(true);
    InterfaceResource& mainResource = InterfaceResource::main();
    mainResource.clear();
    mainResource.registerScreen("HistoryTestBoard", [] { return make<StandInHistoryBoard>(); });
    mainResource.registerCell("cell1", [] {
        auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "cell1");
        auto image = std::make_shared<ImageView>(Rect{5, 5, 34, 34});
        image->setTag(9527);
        auto label = std::make_shared<Label>(Rect{45, 0, 200, 44});
        label->setTag(9528);
        cell->contentView()->addSubview(image);
        cell->contentView()->addSubview(label);
        return cell;
    });

    auto a = mainResource.instantiate<StandInHistoryBoard>("HistoryTestBoard");
    auto b = mainResource.instantiate<StandInHistoryBoard>("HistoryTestBoard");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);   // a new screen each time
    EXPECT_EQ(mainResource.instantiate("Nope"), nullptr);

    auto table = make<TableView>(Rect{0, 0, 320, 200});
    Prototypes source;
    // Must run before setDataSource and layoutIfNeeded, because layout calls cellForRow, and that
    // dequeues "cell1".
    mainResource.registerCells(*table, {"cell1"});
    table->setDataSource(&source);
    table->layoutIfNeeded();
    TableViewCell* cell = table->cellForRow({0, 1});
    ASSERT_NE(cell, nullptr);
    // Finding both tagged subviews shows the row came from the registered factory and not from a
    // bare default cell.
    EXPECT_NE(dynamic_cast<Label*>(cell->viewWithTag(9528)), nullptr);
    EXPECT_NE(dynamic_cast<ImageView*>(cell->viewWithTag(9527)), nullptr);
    mainResource.clear();
}

}  // namespace
