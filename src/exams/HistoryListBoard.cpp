/*
 * Drives the shared history list. On CREATE_VIEWS it shows the bar, sets the subclass's title,
 * builds a table from the subclass's design and sends the subclass's request. A reply fills
 * records_, which the table reads for its row count and cell content. A tapped row pushes the
 * screen nextScreen builds from that row's record. buildList runs before sendRequest so that a
 * reply finds the table to reload.
 */
#include "exams/HistoryListBoard.h"

#include "exams/HistoryCell.h"
#include "exams/HistoryRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const ClassInfo& HistoryListBoard::classInfo()
{
    static const ClassInfo info("HistoryListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &HistoryListBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

void HistoryListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle(screenTitle());
        buildList();
        sendRequest();
    } else if (signal.is(WILL_APPEAR())) {
        if (design().showsBarOnAppear) showNavigationBar(true);
    }
    // The base handling follows for every signal, after this screen's own steps.
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void HistoryListBoard::buildList()
{
    const Design& d = design();
    // The table fills the view and resizes with it, and cells of the design's identifier are
    // registered before any dequeue.
    auto table = make<TableView>(view()->bounds());
    table->setAutoresizingMask(FlexibleSize);
    table->setRowHeight(d.rowHeight);
    table->setSeparatorStyle(d.separators ? SeparatorStyle::SingleLine : SeparatorStyle::None);
    InterfaceResource::main().registerCells(*table, {d.cellIdentifier});
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;
}

void HistoryListBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = HistoryRequest::read(request);
    if (reply.outcome == ReplyHandler::Outcome::Success) {
        const Value& result = reply.envelope.result();
        const char* key = design().listKey;
        // With a listKey the list is that member of result, such as "examRecordList"; without one
        // it is result itself. Earlier records are replaced.
        records_ = key ? result[key] : result;
        if (myTableView) myTableView->reloadData();
    } else if (reply.outcome == ReplyHandler::Outcome::NoData) {
        // Other outcomes, including failure and Pending for another tag, leave records_ and the
        // table as they were.
        ToastCenter::shared().showMessage(kNoMoreTip);
    }
}

// A records value that is not an array, as before the first reply, gives zero rows.
int HistoryListBoard::numberOfRows(TableView&, int) { return static_cast<int>(records_.isArray() ? records_.count() : 0); }

std::shared_ptr<TableViewCell> HistoryListBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(design().cellIdentifier);
    // A cell that is not a HistoryCell is returned unfilled.
    if (auto* row = dynamic_cast<HistoryCell*>(cell.get())) row->loadContent(records_[path.row]);
    return cell;
}

std::optional<double> HistoryListBoard::heightForRow(TableView&, IndexPath) { return design().rowHeight; }

void HistoryListBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    auto next = nextScreen(records_[path.row]);
    // Nothing is pushed when nextScreen gives no screen or the board has no stack.
    if (next && stack()) stack()->push(next, true);
}
