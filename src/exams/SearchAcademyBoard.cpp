/*
 * A list of subjects handed in through setArrayAcademy. Picking a row pops back to the stack's
 * first screen and passes that row to the owner. The list is built once, when the views are
 * created, and the back button only pops one screen.
 */
#include "exams/SearchAcademyBoard.h"

#include "core/SubjectFilterOwner.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& SearchAcademyBoard::classInfo()
{
    static const ClassInfo info("SearchAcademyBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SearchAcademyBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &SearchAcademyBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void SearchAcademyBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("学院");
        // The table is built after the bar and title are set up, from the view's bounds at that
        // point.
        buildList();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
    // Every signal, handled here or not, goes on to the base handling afterwards.
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void SearchAcademyBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (auto* s = stack()) s->pop(true);
    }
}

void SearchAcademyBoard::buildList()
{
    auto table = make<TableView>(view()->bounds());
    // The table follows the view's size when the bars take their room, so its last rows stay
    // reachable.
    table->setAutoresizingMask(FlexibleSize);
    // The cell identifier is registered before the first dequeue, so rows can come from the
    // interface resource.
    InterfaceResource::main().registerCells(*table, {kCellIdentifier});
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;
}

int SearchAcademyBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayAcademy_.count()); }

std::shared_ptr<TableViewCell> SearchAcademyBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::Default, kCellIdentifier);
    // Each row shows only the record's priName.
    cell->textLabel()->setText(arrayAcademy_[path.row]["priName"].toText());
    return cell;
}

// The pop starts first; the owner then rebuilds its filter under it.
void SearchAcademyBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    // The owner and the record are copied into locals before the pop, so they are still there if
    // popping to the first screen releases this screen and its members.
    std::shared_ptr<SubjectFilterOwner> owner = mainCtrl_;
    Value record = arrayAcademy_[path.row];
    if (auto* s = stack()) s->popToFirst(true);
    // With no owner set, the pop still happens but no subject is chosen.
    if (owner) owner->selAcademy(record);
}
