/*
 * Lists students from one of two server endpoints and opens a student's page when one is chosen.
 * The isSearchClassmate_ flag picks the endpoint: set, it asks for all of the user's classmates;
 * clear, it asks for one lesson's students using dictCourse_. The flow is CREATE_VIEWS, then
 * loadContent, which builds the table and sends the request, then handleRequest, which stores the
 * array and reloads. numberOfRows and cellForRow read only arrayStudent_, packing
 * StudentCell::kSlots users into each row. A DETAIL signal pushes a StudentHomePageBoard for the
 * user it carries.
 */
#include "campus/StudentListBoard.h"

#include "campus/StudentCell.h"
#include "campus/StudentHomePageBoard.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

// One reuse identifier for every row, used both to dequeue and to create cells, so any dequeued
// cell is a StudentCell.
constexpr const char* kStudentCellIdentifier = "cell";
// The navigation and status bars above the screen's view.
constexpr double kStudentListBarsHeight = 64;

// The network alert on a failed request; other statuses pass in silence.
const ReplyHandler::Rules kStudentListReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                 ReplyHandler::Rules::Pass110::Never,
                                                 ReplyHandler::Rules::FailureTip::None};

}  // namespace

// Routes three signal sources to their handlers. Signals named for this board arrive from its
// cells.
const ClassInfo& StudentListBoard::classInfo()
{
    static const ClassInfo info("StudentListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("StudentListBoard", &StudentListBoard::handleUISignal_StudentListBoard),
                                    handler("ScreenBoard", &StudentListBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &StudentListBoard::handleUISignal_NaviBar),
                                });
    return info;
}

std::string StudentListBoard::DETAIL() { return signalName("StudentListBoard", "DETAIL"); }
std::string StudentListBoard::ADD() { return signalName("StudentListBoard", "ADD"); }

void StudentListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The bar, title and content are built once, on CREATE_VIEWS, while WILL_APPEAR only shows the
    // bar again, for example after returning from a pushed page.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("加好友");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void StudentListBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

void StudentListBoard::handleUISignal_StudentListBoard(UISignal& signal)
{
    // The signal's object is the user record the cell holds.
    if (signal.is(DETAIL())) openUser(signal.object());
    // ADD is taken and left alone: a friend is asked for from the user's page.
}

void StudentListBoard::loadContent()
{
    // The table's height is the view minus the 64 points of bars, so its last row is not hidden
    // below the screen.
    myTableView = make<TableView>(Rect{0, 0, view()->width(), view()->height() - kStudentListBarsHeight});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setTableFooterView(make<View>());
    view()->addSubview(myTableView);
    // Both flags and dictCourse_ must be set before the views are created, since the request is
    // sent from here only once.
    if (isSearchClassmate_)
        getClassmateList();
    else
        getStudentList();
}

void StudentListBoard::getStudentList()
{
    // The course's "courseId" and the scheduled lesson's "id" go with the request as fields.
    ServerRequest::signedIn(this, kLessonPath)
        .field("courseId", dictCourse_["courseId"])
        .field("courseSchedId", dictCourse_["id"])
        .send(kTagLesson);
}

void StudentListBoard::getClassmateList() { ServerRequest::signedIn(this, kAllPath).send(kTagAll); }

void StudentListBoard::openUser(const Value& user)
{
    auto page = make<StudentHomePageBoard>();
    page->setDictUser(user);
    // A truthy "friendStatus" opens the page in friend mode, and anything else, including a
    // missing key, opens it in stranger mode.
    page->setType(user["friendStatus"].toBool() ? StudentHomePageBoard::kModeFriend
                                                : StudentHomePageBoard::kModeStranger);
    if (stack()) stack()->push(page, true);
}

// ---- the grid ----

int StudentListBoard::numberOfRows(TableView&, int)
{
    // Ceiling division gives one row per StudentCell::kSlots users. With four slots, 9 students
    // give (9 + 3) / 4 = 3 rows, the last holding one user, and an empty list gives 0 rows.
    return static_cast<int>((arrayStudent_.count() + StudentCell::kSlots - 1) / StudentCell::kSlots);
}

std::shared_ptr<TableViewCell> StudentListBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<StudentCell>(table.dequeueReusableCell(kStudentCellIdentifier));
    if (!cell) {
        cell = make<StudentCell>(CellStyle::Default, kStudentCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    // Row r starts at user r × kSlots.
    const size_t first = static_cast<size_t>(path.row) * StudentCell::kSlots;
    for (int k = 0; k < StudentCell::kSlots; ++k) {
        const size_t index = first + static_cast<size_t>(k);
        // Slots past the end get an empty Value, so a reused cell does not keep users from its
        // earlier row.
        cell->setDictUser(k, index < arrayStudent_.count() ? arrayStudent_.at(index) : Value());
    }
    cell->load();
    return cell;
}

// ---- replies ----

void StudentListBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kStudentListReplyRules);
    // Replies that failed, or that carry another tag, leave the list as it was.
    if (!reply.succeeded() || (reply.tag != kTagLesson && reply.tag != kTagAll)) return;
    const Value& result = reply.envelope.result();
    // A result that is not an array becomes an empty array, so the table shows no rows rather than
    // reading a non-array.
    arrayStudent_ = result.isArray() ? result : Value::array();
    myTableView->reloadData();
}
