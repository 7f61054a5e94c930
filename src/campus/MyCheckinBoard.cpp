/*
 * Lists the signed-in user's courses and, inside each, its lessons with their check-in marks.
 * CREATE_VIEWS builds the table and asks for the courses. Touching a closed course without lessons
 * asks for them; any other touch toggles the course's isShowSign flag. Each reply reaches
 * handleRequest, which by tag either replaces the course list or stores the lessons into the
 * course that pending_ recorded when the request was sent, then reloads. The cell reads isShowSign
 * and sign to size and draw each row.
 */
#include "campus/MyCheckinBoard.h"

#include "campus/MyCheckinCell.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr const char* kMyCheckinCellIdentifier = "cell";
// The navigation and status bars above the screen's view.
constexpr double kMyCheckinBarsHeight = 64;

// The network alert on a failed request; other statuses pass in silence.
const ReplyHandler::Rules kMyCheckinReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                               ReplyHandler::Rules::Pass110::Never,
                                               ReplyHandler::Rules::FailureTip::None};

}  // namespace

const ClassInfo& MyCheckinBoard::classInfo()
{
    static const ClassInfo info("MyCheckinBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &MyCheckinBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &MyCheckinBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void MyCheckinBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("我的签到");
        loadContent();
        getMyCourse();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void MyCheckinBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

void MyCheckinBoard::loadContent()
{
    myTableView = make<TableView>(Rect{0, 0, view()->width(), view()->height() - kMyCheckinBarsHeight});
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setTableFooterView(make<View>());
    view()->addSubview(myTableView);
}

void MyCheckinBoard::getMyCourse()
{
    ServerRequest::signedIn(this, kCoursesPath).send(kTagCourses);
    ToastCenter::shared().showLoading(kLoadingTip);
}

void MyCheckinBoard::getMyCourseSignDetail(const Value& course)
{
    // dictSelCourse_ only notes the last course asked about; each reply finds its own course
    // through pending_, so two requests in flight each open the right row.
    dictSelCourse_ = course;
    auto request = ServerRequest::signedIn(this, kSignPath).field("courseId", course["id"]).send(kTagSign);
    pending_.track(request, kTagSign, course);
    ToastCenter::shared().showLoading(kLoadingTip);
}

// ---- the list ----

int MyCheckinBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayCourse_.count()); }

std::optional<double> MyCheckinBoard::heightForRow(TableView&, IndexPath path)
{
    // Heights come from the course record, so a reload after a toggle resizes the row.
    return MyCheckinCell::rowHeight(arrayCourse_.at(static_cast<size_t>(path.row)));
}

std::shared_ptr<TableViewCell> MyCheckinBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<MyCheckinCell>(table.dequeueReusableCell(kMyCheckinCellIdentifier));
    if (!cell) {
        cell = make<MyCheckinCell>(CellStyle::Default, kMyCheckinCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setDictCourse(arrayCourse_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

void MyCheckinBoard::didSelectRow(TableView& table, IndexPath path)
{
    Value course = arrayCourse_.at(static_cast<size_t>(path.row));
    // There are three cases. An open course closes. A closed course without lessons fetches them
    // and waits for the reply to reload. A closed course that has lessons reopens without asking
    // again.
    if (course["isShowSign"].toBool()) {
        course.set("isShowSign", false);
    } else if (!course.has("sign")) {
        // A second touch while its lessons are on their way asks nothing more.
        if (!pending_.underway(kTagSign, course["id"])) getMyCourseSignDetail(course);
        return;
    } else {
        course.set("isShowSign", true);
    }
    table.reloadData();
}

// ---- replies ----

void MyCheckinBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kMyCheckinReplyRules);
    // An unfinished reply returns before take, so the request's course stays recorded for its
    // final reply.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // The course is taken before the outcome is checked, so a failed or empty reply also clears
    // its entry.
    Value course = pending_.take(request);
    if (reply.outcome == ReplyHandler::Outcome::NoData) {
        ToastCenter::shared().showMessage(reply.tag == kTagCourses ? "暂无课程信息" : "暂无签到信息");
        return;
    }
    // Under the rules above, ReplyHandler has already alerted on a failed request; other failures
    // pass in silence.
    if (!reply.succeeded()) return;
    const Value& result = reply.envelope.result();
    if (reply.tag == kTagCourses) {
        // A non-array result empties the list instead of leaving stale rows.
        arrayCourse_ = result.isArray() ? result : Value::array();
    } else if (reply.tag == kTagSign) {
        // Without a list the row stays closed, so the next touch asks again.
        if (!result.isArray() || !course.isDict()) return;
        course.set("sign", result);
        course.set("isShowSign", true);
    }
    myTableView->reloadData();
}
