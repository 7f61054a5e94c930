/*
 * Runs a user search and lists the matches. Building the views makes a strip holding the search
 * field, filled with the opening keyword, and a table below it. It then raises SEARCH, which this
 * board's own handler turns into a signed request tagged kTag with a `keywords` field. A reply
 * counts only if its tag and keyword match the keyword searched last; it then replaces arrayUser_
 * and reloads the table, which feeds the data source methods. A tapped row pushes a course page
 * for teacher searches or a home page for student searches.
 */
#include "messaging/SearchUserBoard.h"

#include "campus/StudentHomePageBoard.h"
#include "core/BlankText.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ContactCell.h"
#include "messaging/ContactSearchField.h"
#include "messaging/ContactUserCell.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "timetable/CurriculumBoard.h"

using namespace platform;

namespace {

constexpr const char* kSearchUserCellIdentifier = "cell";
// This is taken off the table's height along with the strip: on a 568-point-high view the table is
// 568 − 55 − 64 = 449 points tall.
constexpr double kSearchBarsAbove = 64;

}  // namespace

const ClassInfo& SearchUserBoard::classInfo()
{
    static const ClassInfo info("SearchUserBoard", &BaseBoard::classInfo(),
                                {
                                    handler("SearchUserBoard", &SearchUserBoard::handleUISignal_SearchUserBoard),
                                    handler("ScreenBoard", &SearchUserBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

std::string SearchUserBoard::SEARCH() { return signalName("SearchUserBoard", "SEARCH"); }

void SearchUserBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("搜索结果");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void SearchUserBoard::loadContent()
{
    double W = view()->width(), H = view()->height();
    auto strip = make<View>(Rect{0, 0, W, kStripHeight});
    strip->setBackgroundColor(Color::clear());
    search_ = ContactSearchField::make({20, 7, 280, 40}, ContactSearchField::placeholder(isSearchTeacher_), SEARCH());
    search_->setText(strKey_);
    strip->addSubview(search_);
    view()->addSubview(strip);

    auto table = make<TableView>(Rect{0, kStripHeight, W, H - kStripHeight - kSearchBarsAbove});
    table->setBackgroundColor(Color::clear());
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;

    // The first search runs here, during view creation, while searched_ is still false.
    sendUISignal(SEARCH());
}

void SearchUserBoard::handleUISignal_SearchUserBoard(UISignal& signal)
{
    if (signal.is(SEARCH())) searchKeyword();
}

// The first search is the keyword the screen was opened with; a later press searches what the
// field then reads, which becomes the keyword.
void SearchUserBoard::searchKeyword()
{
    // Before the first search, or while the field is missing, strKey_ is used. A blank keyword
    // stops here with a toast and leaves searched_ and strKey_ as they were.
    std::string keyword = searched_ && search_ ? search_->text() : strKey_;
    if (BlankText::isBlank(keyword)) {
        ToastCenter::shared().showMessage("请输入搜索关键字");
        return;
    }
    searched_ = true;
    strKey_ = keyword;
    const char* path = isSearchTeacher_ ? "app/friend/search_teacher_user.action" : "app/friend/search_student_user.action";
    // The keyword goes out as the `keywords` field, which searchedFor reads back from the request
    // when its reply arrives.
    ServerRequest::signedIn(this, path).field("keywords", keyword).send(kTag);
}

// A keyword that matches nobody empties the list, so the rows shown never belong to another
// keyword than the one in the field.
void SearchUserBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Rules rules;
    rules.failureTip = ReplyHandler::Rules::FailureTip::None;
    ReplyHandler::Reply reply = ReplyHandler::handle(request, rules);
    // Replies with another tag, or for a keyword other than strKey_, change nothing. Failures
    // other than NoData leave the list as it was and show no tip, since failureTip is None.
    if (reply.tag != kTag || !searchedFor(request, strKey_)) return;
    if (reply.succeeded()) {
        showResults(reply.envelope.result());
    } else if (reply.outcome == ReplyHandler::Outcome::NoData) {
        ToastCenter::shared().showMessage("暂无搜索结果");
        showResults(Value::array());
    }
}

// After two quick searches the earlier one's reply may come second: a reply counts only for
// the keyword searched last.
bool SearchUserBoard::searchedFor(const FormRequest& request, const std::string& keyword)
{
    for (const auto& [name, value] : request.fields())
        if (name == "keywords") return value == keyword;
    return false;
}

void SearchUserBoard::showResults(const Value& result)
{
    // A result that is not an array becomes an empty list, so count() and at() only ever see an
    // array.
    arrayUser_ = result.isArray() ? result : Value::array();
    if (myTableView) myTableView->reloadData();
}

int SearchUserBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayUser_.count()); }

std::shared_ptr<TableViewCell> SearchUserBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ContactUserCell>(table.dequeueReusableCell(kSearchUserCellIdentifier));
    if (!cell) {
        cell = make<ContactUserCell>(CellStyle::Default, kSearchUserCellIdentifier);
        // initSelf runs once per new cell; a reused cell only gets the per-row settings below.
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setIsSearch(true);
    cell->setDictContact(arrayUser_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

std::optional<double> SearchUserBoard::heightForRow(TableView&, IndexPath) { return ContactCell::kRowHeight; }

void SearchUserBoard::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    const Value& row = arrayUser_.at(static_cast<size_t>(path.row));
    // A row marked as a friend opens its page in mode 1, and any other row in mode 3.
    int mode = row["friendStatus"].toBool() ? 1 : 3;
    std::shared_ptr<ViewController> page;
    if (isSearchTeacher_) {
        auto course = make<CurriculumBoard>();
        course->setDictUser(row);
        course->setType(mode);
        page = course;
    } else {
        auto home = make<StudentHomePageBoard>();
        home->setDictUser(row);
        home->setType(mode);
        page = home;
    }
    // Without a board stack nothing opens.
    if (auto* s = stack()) s->push(page, true);
}
