/*
 * Shows one course's notes as a paged list and carries out the actions its rows send.
 * Pull-to-refresh and load-more drive paging_, which tracks the page offset and which list request
 * is current. Each accepted page goes into arrayNotes_, whose rows get their heights from
 * ClassNoteCell before the table reloads. Delete and praise go to the server through pending_,
 * which holds back a second request for the same note and hands the note back with the reply;
 * comment pushes the comment list.
 */
#include "timetable/CourseNoteBoard.h"

#include "core/BaseLabel.h"
#include "core/LoginStore.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "timetable/ClassNoteCell.h"

using namespace platform;

namespace {

constexpr const char* kCourseNoteCellIdentifier = "cell";
constexpr const char* kNoMoreNotes = "没有更多查询结果";

// Failed requests raise the network alert, and failing statuses show a failure tip.
const ReplyHandler::Rules kCourseNoteReplyRules{ReplyHandler::Rules::OnFailure::Alert,
                                                ReplyHandler::Rules::Pass110::Never,
                                                ReplyHandler::Rules::FailureTip::Failure};

// Both tags ask for the same list; they differ only in whether the notes are the user's own.
bool isListTag(int tag) { return tag == CourseNoteBoard::kTagList || tag == CourseNoteBoard::kTagOwnList; }

}  // namespace

const ClassInfo& CourseNoteBoard::classInfo()
{
    static const ClassInfo info("CourseNoteBoard", &BaseBoard::classInfo(),
                                {
                                    handler("CourseNoteBoard", &CourseNoteBoard::handleUISignal_CourseNoteBoard),
                                    handler("ScreenBoard", &CourseNoteBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &CourseNoteBoard::handleUISignal_NaviBar),
                                });
    return info;
}

std::string CourseNoteBoard::DEL_NOTE() { return signalName("CourseNoteBoard", "DEL_NOTE"); }
std::string CourseNoteBoard::LIKE_NOTE() { return signalName("CourseNoteBoard", "LIKE_NOTE"); }
std::string CourseNoteBoard::COMMENT() { return signalName("CourseNoteBoard", "COMMENT"); }

// ---- lifecycle ----

void CourseNoteBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        setTitle("我的笔记");
        showNaviBar();
        showBackBtn();
        loadContent();
        refresh();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        // The comment list changes counts in the very notes listed here.
        if (myTableView) myTableView->reloadData();
    }
}

void CourseNoteBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // The back button pops this screen.
    if (signal.is(NaviBar::LEFT_TOUCHED()) && stack()) stack()->pop(true);
}

void CourseNoteBoard::loadContent()
{
    const double W = MainScreen::width();
    auto header = BaseLabel::initLabel(dictCourseNote_["courseName"].toText(), Font::system(16), Color::black(),
                                       TextAlignment::Left);
    header->setFrame({0, 0, W, 50});
    header->setNumberOfLines(1);
    header->setBackgroundColor(Color::rgb(200, 200, 200));
    view()->addSubview(header);
    // The table fills the screen below the 50-point course header.
    myTableView = make<TableView>(Rect{0, 50, W, view()->height() - 50});
    myTableView->setBackgroundColor(Color::clear());
    myTableView->setSeparatorStyle(SeparatorStyle::None);
    myTableView->setTableFooterView(make<View>());
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);
    view()->addSubview(myTableView);
    // The callbacks hold the screen weakly and do nothing once it is gone.
    std::weak_ptr<Responder> weak = weak_from_this();
    auto refresher = PullRefreshControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) refresh();
    });
    auto loader = LoadMoreControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) more();
    });
    paging_.setLoaders(std::move(refresher), std::move(loader));
}

// ---- the list ----

void CourseNoteBoard::refresh()
{
    // paging_ is reset before the request so that the request goes out as the first page.
    paging_.refresh();
    getCourseNote();
}

void CourseNoteBoard::more()
{
    // A further page is asked for only when paging_ allows it.
    if (paging_.more()) getCourseNote();
}

int CourseNoteBoard::listTag() const
{
    bool own = dictCourseNote_["userId"].toInt() == LoginStore::userId().toInt();
    // The own-notes tag needs both an entry from the home page and a course note belonging to the
    // signed-in user.
    return isUserHomePageEnter_ && own ? kTagOwnList : kTagList;
}

void CourseNoteBoard::getCourseNote()
{
    auto request = ServerRequest::signedIn(this, kListPath)
                       .field("pageOffset", std::to_string(paging_.pageOffset()))
                       .field("pageSize", std::to_string(paging_.pageSize()))
                       .field("courseId", dictCourseNote_["courseId"])
                       .send(listTag());
    // paging_ records the request so that a late reply to an older request can be told apart.
    paging_.asked(request);
}

void CourseNoteBoard::showPage(const Value& notes, bool firstPage)
{
    // The first page replaces the list and later pages are appended; every height is written again
    // either way.
    if (firstPage) arrayNotes_ = Value::array();
    for (size_t i = 0; i < notes.count(); ++i) arrayNotes_.append(notes.at(i));
    ClassNoteCell::writeHeights(arrayNotes_);
    myTableView->reloadData();
}

int CourseNoteBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayNotes_.count()); }

std::optional<double> CourseNoteBoard::heightForRow(TableView&, IndexPath path)
{
    // Reads the height that writeHeights stored for this note.
    return arrayNotes_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

std::shared_ptr<TableViewCell> CourseNoteBoard::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ClassNoteCell>(table.dequeueReusableCell(kCourseNoteCellIdentifier));
    if (!cell) {
        cell = make<ClassNoteCell>(CellStyle::Default, kCourseNoteCellIdentifier);
        // initSelf runs only for a new cell; reused cells keep their subviews.
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setDictNote(arrayNotes_.at(static_cast<size_t>(path.row)));
    // The flag and the host are set before load, which wires the taps to this screen's signals.
    cell->setIsCourseNote(true);
    cell->setCourseNoteBoard(this);
    cell->load();
    return cell;
}

void CourseNoteBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}

// ---- a note's actions ----

void CourseNoteBoard::handleUISignal_CourseNoteBoard(UISignal& signal)
{
    if (signal.is(DEL_NOTE()))
        deleteNote(signal.object());
    else if (signal.is(LIKE_NOTE()))
        praise(signal.object());
    else if (signal.is(COMMENT()))
        openComments(signal.object());
}

void CourseNoteBoard::deleteNote(const Value& note)
{
    dictSelNote_ = note;
    // A second tap while the same note's request is still out sends nothing.
    if (pending_.underway(kTagDelete, note["id"])) return;
    auto request = ServerRequest::signedIn(this, kDeletePath).field("courseNoteId", note["id"]).send(kTagDelete);
    pending_.track(request, kTagDelete, note);
}

void CourseNoteBoard::praise(const Value& note)
{
    dictSelNote_ = note;
    if (pending_.underway(kTagPraise, note["id"])) return;
    auto request = ServerRequest::signedIn(this, kPraisePath).field("courseNoteId", note["id"]).send(kTagPraise);
    pending_.track(request, kTagPraise, note);
}

void CourseNoteBoard::openComments(const Value& note)
{
    dictSelNote_ = note;
    auto comments = make<CommentListBoard>();
    comments->setType(CommentListBoard::kTypeCourseNote);
    comments->setDictNote(note);
    if (stack()) stack()->push(comments, true);
}

// ---- replies ----

void CourseNoteBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kCourseNoteReplyRules);
    // A reply still pending is left for later.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    paging_.finished(request);
    // The note tracked with the request, used by delete and praise replies.
    Value subject = pending_.take(request);
    const bool list = isListTag(request.tag());
    switch (reply.outcome) {
    case ReplyHandler::Outcome::Success: handleSuccess(request, subject, reply.envelope.result()); break;
    // No data shows the no-more-results message, whatever request it answers.
    case ReplyHandler::Outcome::NoData: ToastCenter::shared().showMessage(kNoMoreNotes); break;
    default:
        // Only list failures are reported to paging_.
        if (list) paging_.failed(request);
        break;
    }
}

void CourseNoteBoard::handleSuccess(FormRequest& request, const Value& subject, const Value& result)
{
    if (isListTag(request.tag())) {
        // A page counts as the first when the offset is 0; a reply to an older list request is
        // ignored.
        if (paging_.isCurrent(request)) showPage(result, paging_.pageOffset() == 0);
        return;
    }
    if (request.tag() == kTagDelete) {
        ToastCenter::shared().showMessage("删除成功");
        // The note is removed locally, without asking for the list again.
        ClassNoteCell::removeNote(arrayNotes_, subject);
    } else if (request.tag() == kTagPraise) {
        ToastCenter::shared().showMessage("操作成功");
        // The count is raised by one locally and stored as text: a praiseNum of 3 becomes "4".
        subject.set("praiseNum", std::to_string(subject["praiseNum"].toInt() + 1));
    }
    // Reloads the rows after either change.
    myTableView->reloadData();
}
