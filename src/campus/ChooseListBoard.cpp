/*
 * Runs each list level of the chooser from its Level: the table asks for a row count, askRows
 * sends the request while no rows have arrived, and handleRequest stores the rows and reloads the
 * table; a tap stores the row's id for the next level and then calls didChoose.
 */
#include "campus/ChooseListBoard.h"

#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

const ReplyHandler::Rules kChooseListReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                ReplyHandler::Rules::Pass110::Never,
                                                ReplyHandler::Rules::FailureTip::None};
// The empty rows askRows returns while it waits; being static, the reference outlives the call.
const std::vector<Value> kNoRows;

}  // namespace

const ClassInfo& ChooseListBoard::classInfo()
{
    static const ClassInfo info("ChooseListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &ChooseListBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ChooseListBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void ChooseListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) loadContent();
}

void ChooseListBoard::loadContent()
{
    auto table = make<TableView>(view()->bounds());
    table->setSeparatorStyle(SeparatorStyle::SingleLine);
    table->setAutoresizingMask(FlexibleSize);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;
}

const std::vector<Value>& ChooseListBoard::askRows()
{
    // Each call while rows_ is unset sends one more request, so every row-count query before the
    // reply, or after a failed one, asks again.
    if (rows_) return *rows_;
    ServerRequest request = ServerRequest::signedIn(this, kPath);
    request.field("type", level_.type);
    if (level_.parentKey) {
        ID_ = UserDefaults::standard().get(level_.parentKey);
        // The parent id is read anew from the user defaults at every request and kept in ID_.
        request.field("dorm_id", ID_);
    }
    request.send();
    return kNoRows;
}

int ChooseListBoard::numberOfRows(TableView&, int) { return static_cast<int>(askRows().size()); }

std::shared_ptr<TableViewCell> ChooseListBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(level_.cellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::Default, level_.cellIdentifier);
    // A row outside the rows, or asked for before they arrive, reads its name from a null Value.
    const Value& row = rows_ && static_cast<size_t>(path.row) < rows_->size() ? (*rows_)[static_cast<size_t>(path.row)]
                                                                               : Value::null();
    cell->textLabel()->setText(row["name"].toText());
    cell->textLabel()->setTextColor(Color::rgb(128, 128, 128));
    return cell;
}

void ChooseListBoard::didSelectRow(TableView&, IndexPath path)
{
    if (!rows_ || path.row < 0 || static_cast<size_t>(path.row) >= rows_->size()) return;
    const Value row = (*rows_)[static_cast<size_t>(path.row)];
    if (level_.chosenKey) {
        // The next level's list reads it from there, at once.
        UserDefaults::standard().set(level_.chosenKey, row["id"]);
        UserDefaults::standard().synchronize();
    }
    didChoose(row);
}

void ChooseListBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kChooseListReplyRules);
    // A failed reply leaves rows_ unset, so the next row-count query sends the request again.
    if (!reply.succeeded()) return;
    std::vector<Value> rows;
    if (reply.envelope.result().isArray())
        for (const Value& row : reply.envelope.result().elements()) rows.push_back(row);
    // A success without an array result sets rows_ to an empty list, which stops further requests.
    rows_ = std::move(rows);
    if (myTableView) myTableView->reloadData();
}
