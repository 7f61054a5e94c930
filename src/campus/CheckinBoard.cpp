/*
 * Runs the roll-call screen of one lesson. When the views are built it lays out the sign-assistant
 * button, the count strip and the student grid, then asks for the student list and the counts;
 * handleRequest routes each reply by tag. A slot tap sends CHECK_IN with its record, and flip
 * turns that into a request; flipsOut_ holds each sign record until its answer. A successful flip
 * rewrites that student's signStatus and fetches the counts again.
 */
#include "campus/CheckinBoard.h"

#include "campus/AuthorizationBoard.h"
#include "campus/CheckinCell.h"
#include "core/AttributedLabel.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/base/Utf16.h"
#include "platform/net/FormRequest.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

using namespace platform;

namespace {

constexpr const char* kStudentListPath = "app/course/get_stu_list.action";
constexpr const char* kAttendancePath = "app/signcount/get_course_attendance.htm";
constexpr const char* kFlipPath = "app/course/teacher_roll_call.action";
constexpr const char* kCheckinWorking = "正在操作";
// The navigation and status bars above the screen's view.
constexpr double kCheckinBarsHeight = 64;
// Where the grid starts: the count strip sits at y 50 and is 40 high, so it ends at 90.
constexpr double kGridTop = 90;
constexpr double kCountLabelWidth = 80;
// kCountFormats and kCountKeys pair up by index with the labels of labs_: label i shows format i
// followed by the value under key i.
const char* const kCountFormats[] = {"应到", "实到", "缺勤"};
const char* const kCountKeys[] = {"totalNum", "signedNum", "unsignedNum"};

// The network alert on a failed request; other statuses pass in silence.
const ReplyHandler::Rules kCheckinReplyRules{ReplyHandler::Rules::OnFailure::Alert, ReplyHandler::Rules::Pass110::Never,
                                             ReplyHandler::Rules::FailureTip::None};

// The value of the request's first form field called name, or an empty string when there is none.
std::string fieldOf(const FormRequest& request, std::string_view name)
{
    for (const auto& [key, value] : request.fields())
        if (key == name) return value;
    return {};
}

}  // namespace

const ClassInfo& CheckinBoard::classInfo()
{
    static const ClassInfo info("CheckinBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &CheckinBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &CheckinBoard::handleUISignal_NaviBar),
                                    handler("CheckinBoard", &CheckinBoard::handleUISignal_CheckinBoard),
                                });
    return info;
}

std::string CheckinBoard::DONE() { return signalName("CheckinBoard", "DONE"); }
std::string CheckinBoard::CHECK_IN() { return signalName("CheckinBoard", "CHECK_IN"); }

void CheckinBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("点名");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        // The done button lives on the navigation bar, so it is put back each time the screen
        // appears.
        addDoneButton();
    } else if (signal.is(WILL_DISAPPEAR())) {
        // Not over the sign-assistant screen or any other one on top.
        if (btnDone_) btnDone_->removeFromSuperview();
    }
}

void CheckinBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void CheckinBoard::handleUISignal_CheckinBoard(UISignal& signal)
{
    if (signal.is(DONE())) {
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(CHECK_IN())) {
        // The signal's object is the student record the cell attached to its slot button.
        flip(signal.object());
    }
}

// ---- building ----

void CheckinBoard::loadContent()
{
    const double width = view()->width();
    const double height = view()->height();
    auto assistant = make<SignalButton>(Rect{width / 2 - 70, 10, 140, 30});
    assistant->setBackgroundImageNamed("dianming");
    assistant->setBackgroundImageNamed("dianmingseleced", StateHighlighted);
    assistant->addTarget(this, &CheckinBoard::jumpAouth, TouchUpInside);
    view()->addSubview(assistant);
    addCountStrip(width);
    addGrid(width, height);
    getStudentList();
    getCheckInCount();
}

void CheckinBoard::addCountStrip(double width)
{
    auto strip = make<View>(Rect{0, 50, width, 40});
    strip->setBackgroundColor(Color::rgb(218, 236, 215));
    // Four equal gaps around three labels: on a 320-wide view the gap is (320 - 240) / 4 = 20, so
    // the labels start at x 20, 120 and 220.
    const double gap = (width - 3 * kCountLabelWidth) / 4;
    for (size_t i = 0; i < labs_.size(); ++i) {
        auto label = make<AttributedLabel>(Rect{gap + i * (gap + kCountLabelWidth), 0, kCountLabelWidth, 40});
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(Color::rgb(87, 182, 39));
        strip->addSubview(label);
        labs_[i] = label;
    }
    view()->addSubview(strip);
}

void CheckinBoard::addGrid(double width, double height)
{
    // The grid fills the view below the strip, less the bars' height: on a 480-high view it is 480
    // - 90 - 64 = 326 high.
    auto table = make<TableView>(Rect{0, kGridTop, width, height - kGridTop - kCheckinBarsHeight});
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(SeparatorStyle::None);
    table->setTableFooterView(make<View>());
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;
}

void CheckinBoard::addDoneButton()
{
    NaviBar* bar = naviBar();
    if (!bar) return;
    if (!btnDone_) {
        btnDone_ = make<SignalButton>(Rect{view()->width() - 50, 0, 50, 44});
        btnDone_->setTitle("完成");
        btnDone_->setTitleColor(Color::rgb(255, 255, 11));
        btnDone_->setSignal(DONE());
    }
    bar->addSubview(btnDone_);
}

// ---- the grid ----

int CheckinBoard::numberOfRows(TableView&, int)
{
    // Rounds up: 9 students give (9 + 3) / 4 = 3 rows, the last holding one student; no students
    // give 0 rows.
    return static_cast<int>((arrayStudent_.count() + CheckinCell::kSlots - 1) / CheckinCell::kSlots);
}

std::shared_ptr<TableViewCell> CheckinBoard::cellForRow(TableView& table, IndexPath path)
{
    // A row view is only ever reused for the same row number.
    const std::string identifier = "cell" + std::to_string(path.row);
    auto cell = std::dynamic_pointer_cast<CheckinCell>(table.dequeueReusableCell(identifier));
    if (!cell) {
        cell = make<CheckinCell>(CellStyle::Default, identifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    // Row r holds students 4r to 4r + 3; slots past the end of the list get an empty Value, which
    // the cell hides.
    const size_t first = static_cast<size_t>(path.row) * CheckinCell::kSlots;
    for (int k = 0; k < CheckinCell::kSlots; ++k) {
        size_t index = first + static_cast<size_t>(k);
        cell->setDictUser(k, index < arrayStudent_.count() ? arrayStudent_[index] : Value());
    }
    cell->load();
    return cell;
}

// ---- requests ----

void CheckinBoard::getStudentList()
{
    ServerRequest::signedIn(this, kStudentListPath)
        .field("courseId", dictCourse_["courseId"])
        .field("courseSchedId", dictCourse_["id"])
        .send(kTagStudentList);
}

void CheckinBoard::getCheckInCount()
{
    ServerRequest::signedIn(this, kAttendancePath)
        .field("courseId", dictCourse_["courseId"])
        .field("courseSchedId", dictCourse_["id"])
        .send(kTagAttendance);
}

void CheckinBoard::flip(const Value& record)
{
    // Anything but a record is ignored, and so is a second tap on a student whose flip has not
    // been answered.
    if (!record.isDict()) return;
    std::string signId = record["id"].toText();
    if (flipsOut_.count(signId)) return;
    dictSel_ = record;
    flipsOut_.insert(signId);
    // Asks for the opposite of the shown state: a student whose signStatus is true is sent 0, any
    // other 1.
    ServerRequest::signedIn(this, kFlipPath)
        .field("stuSignId", record["id"])
        .field("rollCallStatus", record["signStatus"].toBool() ? "0" : "1")
        .send(kTagFlip);
    ToastCenter::shared().showLoading(kCheckinWorking);
}

void CheckinBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kCheckinReplyRules);
    // A Pending reply is not an answer yet, so the student's flip stays out.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // A flip is answered, whatever the answer: its student may be tapped again.
    if (request.tag() == kTagFlip) flipsOut_.erase(fieldOf(request, "stuSignId"));
    // A failed reply changes nothing shown; the reply rules above have already brought up the
    // alert.
    if (!reply.succeeded()) return;
    switch (reply.tag) {
    case kTagStudentList:
        power_ = reply.envelope["power"].toText();
        arrayStudent_ = reply.envelope.result().isArray() ? reply.envelope.result() : Value::array();
        if (myTableView) myTableView->reloadData();
        break;
    case kTagAttendance:
        // Only the first element of the result is read; courseCountShow ignores it unless it is a
        // record.
        courseCountShow(reply.envelope.result()[size_t{0}]);
        break;
    case kTagFlip:
        applyFlip(request);
        break;
    default:
        break;
    }
}

// The reply belongs to the student its request named, who takes the state it asked for: with
// two flips out, the row tapped last is not necessarily the one answered.
void CheckinBoard::applyFlip(const FormRequest& request)
{
    const std::string signId = fieldOf(request, "stuSignId");
    for (const Value& row : arrayStudent_.elements()) {
        // Every row with that sign id takes the status string the request sent, 0 or 1.
        if (!row.isDict() || row["id"].toText() != signId) continue;
        row.set("signStatus", fieldOf(request, "rollCallStatus"));
    }
    if (myTableView) myTableView->reloadData();
    // The server computes the counts, so they are fetched again rather than adjusted here.
    getCheckInCount();
}

// ---- counts ----

void CheckinBoard::courseCountShow(const Value& record)
{
    // A reply without a record leaves the counts as they were.
    if (!record.isDict()) return;
    for (size_t i = 0; i < labs_.size(); ++i) {
        AttributedLabel& label = *labs_[i];
        std::string number = record[kCountKeys[i]].toText();
        label.setText(std::string(kCountFormats[i]) + number + "人");
        // The number is styled from position 2, just after the two-character format, for its
        // UTF-16 length: a count of 12 styles positions 2 and 3.
        fuwenbenLabel(label, Font::system(17), 2, static_cast<long>(utf8ToUtf16(number).size()),
                      Color::rgb(250, 173, 54));
    }
}

void CheckinBoard::fuwenbenLabel(AttributedLabel& label, const Font& font, long location, long length, Color color)
{
    if (!label.attString()) label.setAttString(std::make_shared<AttributedString>(label.text()));
    // The attributed text draws unset characters in the engine's defaults: the rest of the text
    // keeps the label's own look.
    label.fillInOwnLook();
    auto text = label.attString();
    // A range that is empty, negative or past the text's end leaves the text with only the label's
    // own look, and the label is not marked for redraw.
    if (location < 0 || length <= 0 || static_cast<size_t>(location + length) > text->length()) return;
    text->setFont(static_cast<size_t>(location), static_cast<size_t>(length), font);
    text->setColor(static_cast<size_t>(location), static_cast<size_t>(length), color);
    label.setNeedsDisplay();
}

// ---- the sign-assistant screen ----

void CheckinBoard::jumpAouth()
{
    auto board = make<AuthorizationBoard>();
    // The sign-assistant screen gets the rows through shallowCopy and the power value from the
    // student-list reply; it is pushed only when this screen is on a stack.
    board->setStudentArray(arrayStudent_.shallowCopy());
    board->setStudentPower(power_);
    if (auto* s = stack()) s->push(board, true);
}
