/*
 * Runs the comments screen for a lesson note or a public-account message. CREATE_VIEWS builds the
 * count label, the list, a stub field and the input bar, then fetches up to 200 comments. List,
 * delete and add requests go out with a tag for each type; pending_ keeps the comment each delete
 * is for, and handleRequest routes replies by tag. getCellHeight writes heights into each comment
 * before the table reloads, and heightForRow reads them back. Deletes and adds change `commentNum`
 * in the record and the count label.
 */
#include "messaging/CommentListBoard.h"

#include "core/BlankText.h"
#include "core/DataUtils.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/StringFormat.h"
#include "messaging/CommentCell.h"
#include "core/CommentInputBar.h"
#include "core/FaceSelectView.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"

#include <cstdio>

using namespace platform;

namespace {

// A single reuse identifier: every row is a CommentCell.
constexpr const char* kCommentCellIdentifier = "cell";
// The table fills what is left after the count strip on top, the 50-point stub strip at the bottom
// and 64 points for the bars above; for example, a 568-high view gives a 424-high table.
constexpr double kCountHeight = 30, kBottomBar = 50, kBarsAbove = 64;

// List, delete and add paths for one record type, picked by type_ in each request.
struct Paths {
    const char* list;
    const char* del;
    const char* add;
};
const Paths kNotePaths{"app/course/get_course_note_comment_list.action", "app/course/del_course_note_comment.action",
                       "app/course/add_course_note_comment.action"};
const Paths kPublicPaths{"app/publicorg/get_public_org_comment_list.action",
                         "app/publicorg/del_public_org_comment.action",
                         "app/publicorg/add_public_org_msg_comment.action"};

std::string decimalText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// A failure status shows the server's message; 2 passes in silence.
ReplyHandler::Rules commentReplyRules()
{
    ReplyHandler::Rules rules;
    rules.failureTip = ReplyHandler::Rules::FailureTip::Failure;
    return rules;
}

}  // namespace

CommentListBoard::CommentListBoard() = default;
CommentListBoard::~CommentListBoard() = default;

const ClassInfo& CommentListBoard::classInfo()
{
    // Handlers are registered by sender class name, so this board's own signals, screen lifecycle
    // signals and navigation-bar taps each reach their own method.
    static const ClassInfo info("CommentListBoard", &BaseBoard::classInfo(),
                                {
                                    handler("CommentListBoard", &CommentListBoard::handleUISignal_CommentListBoard),
                                    handler("ScreenBoard", &CommentListBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &CommentListBoard::handleUISignal_NaviBar),
                                });
    return info;
}

// Signal names are scoped to this class, which matches the CommentListBoard handler registered in
// classInfo.
std::string CommentListBoard::DEL_COMMENT() { return signalName("CommentListBoard", "DEL_COMMENT"); }
std::string CommentListBoard::SEND_COMMENT() { return signalName("CommentListBoard", "SEND_COMMENT"); }
std::string CommentListBoard::ALERT() { return signalName("CommentListBoard", "ALERT"); }
std::string CommentListBoard::FACE() { return signalName("CommentListBoard", "FACE"); }

Label* CommentListBoard::countLabel() const { return lbCount_.get(); }

// Any type other than 1, including 0 when setType was never called, reads the public-message
// record.
const Value& CommentListBoard::record() const { return type_ == kTypeCourseNote ? dictNote_ : dictPublic_; }

Value CommentListBoard::subjectId() const
{
    // A noteId that is absent or 0 falls back to the record's id; for example, {noteId: 0, id: 12}
    // sends 12.
    if (type_ == kTypeCourseNote && dictNote_.has("noteId") && dictNote_["noteId"].toInt() != 0)
        return dictNote_["noteId"];
    return record()["id"];
}

void CommentListBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // CREATE_VIEWS builds everything once; WILL_APPEAR only shows the navigation bar again each
    // time the screen comes back.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("评论");
        loadContent();
        // The right button, like a tap on the stub, opens the input bar.
        showBarButton(BarSide::Right, BarButton::titled("评论"));
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void CommentListBoard::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED())) {
        if (auto* s = stack()) s->pop(true);
    } else if (signal.is(NaviBar::RIGHT_TOUCHED())) {
        showToolBar();
    }
}

void CommentListBoard::handleUISignal_CommentListBoard(UISignal& signal)
{
    // ALERT comes from a cell's delete label and DEL_COMMENT from the alert's delete button, and
    // both carry the comment record; SEND_COMMENT and FACE come from the input bar.
    if (signal.is(ALERT()))
        askDelete(signal.object());
    else if (signal.is(DEL_COMMENT()))
        deleteComment(signal.object());
    else if (signal.is(SEND_COMMENT()))
        sendComment();
    else if (signal.is(FACE()))
        bar_->openFaces();
}

void CommentListBoard::loadContent()
{
    // The bar is made before the keyboard observers are set, since both observers call bar_
    // without checking it.
    bar_ = std::make_unique<CommentInputBar>(*view(), this, FACE(), SEND_COMMENT());
    observe(Keyboard::kWillShowNotification, [this](const Notice& notice) { bar_->keyboardWillChangeFrame(notice); });
    observe(Keyboard::kWillHideNotification, [this](const Notice& notice) { bar_->keyboardWillChangeFrame(notice); });

    double W = view()->width(), H = view()->height();
    lbCount_ = make<Label>(Rect{0, 0, W, kCountHeight});
    lbCount_->setFont(Font::system(14));
    lbCount_->setTextColor(Color::black());
    // Shows the record's own commentNum until a reply changes it.
    lbCount_->setText(stringWithFormat("  共评论%@条", {record()["commentNum"]}));
    view()->addSubview(lbCount_);

    auto table = make<TableView>(Rect{0, kCountHeight, W, H - kBottomBar - kCountHeight - kBarsAbove});
    table->setDataSource(this);
    table->setDelegate(this);
    table->setTableFooterView(make<View>(Rect{}));
    view()->addSubview(table);
    myTableView = table;

    // The stub sits 10 points below the table, in the bottom strip.
    stub_ = make<TextField>(Rect{10, table->frame().maxY() + 10, W - 20, 30});
    stub_->setBackgroundColor(Color::white());
    stub_->setBorderWidth(0.5);
    stub_->setBorderColor(Color::rgb(200, 200, 200));
    stub_->setLeftView(make<View>(Rect{0, 0, 10, 30}), ViewMode::Always);
    stub_->setPlaceholder("评论一下");
    stub_->setDelegate(this);
    view()->addSubview(stub_);

    // The list request goes out last, after the table exists, so the reply has a table to reload.
    getCommentList();
}

// The stub only opens the bar: it never takes input itself.
bool CommentListBoard::textFieldShouldBeginEditing(TextField&)
{
    showToolBar();
    // Returning false keeps the stub from taking focus and raising the keyboard.
    return false;
}

void CommentListBoard::showToolBar() { bar_->show(); }

void CommentListBoard::chooseFace(const std::string& token)
{
    // Before loadContent there is no bar, and the picked emoji is dropped.
    if (bar_) bar_->appendFace(token);
}

void CommentListBoard::delFace()
{
    if (bar_) bar_->deleteFace();
}

// ---- requests ----

void CommentListBoard::getCommentList()
{
    // One page of at most 200 comments from offset 0, so comments past that are not listed; type 0
    // sends nothing.
    if (type_ == kTypeCourseNote) {
        ServerRequest::signedIn(this, kNotePaths.list)
            .field("courseNoteId", subjectId())
            .field("pageOffset", "0")
            .field("pageSize", "200")
            .send(kTagListNote);
    } else if (type_ == kTypePublicMessage) {
        ServerRequest::signedIn(this, kPublicPaths.list)
            .field("publicOrgMsgId", subjectId())
            .field("pageOffset", "0")
            .field("pageSize", "200")
            .send(kTagListPublic);
    }
}

void CommentListBoard::askDelete(const Value& comment)
{
    auto alert = make<AlertBox>("您确认删除此评论?", "");
    alert->addCancelButton("取消");
    // The comment record rides with the button, so DEL_COMMENT receives the one the user tapped.
    alert->addButton("删除", DEL_COMMENT(), comment);
    alert->showFor(this);
}

void CommentListBoard::deleteComment(const Value& comment)
{
    std::shared_ptr<FormRequest> request;
    if (type_ == kTypeCourseNote)
        request = ServerRequest::signedIn(this, kNotePaths.del).field("courseNoteCommentId", comment["id"]).send(kTagDeleteNote);
    else if (type_ == kTypePublicMessage)
        request = ServerRequest::signedIn(this, kPublicPaths.del).field("publicOrgCommentId", comment["id"]).send(kTagDeletePublic);
    // The comment is tracked under its request so the reply can tell which one was removed.
    if (request) pending_.track(request, request->tag(), comment);
}

void CommentListBoard::sendComment()
{
    const std::string text = bar_->field() ? bar_->field()->text() : std::string();
    if (BlankText::isBlank(text)) {
        ToastCenter::shared().showMessage("请输入评论内容");
        return;
    }
    // One comment at a time: a second tap while it goes sends nothing.
    if (pending_.underway(kTagAddNote) || pending_.underway(kTagAddPublic)) return;
    std::shared_ptr<FormRequest> request;
    if (type_ == kTypeCourseNote) {
        request = ServerRequest::signedIn(this, kNotePaths.add)
                      .field("courseNoteId", subjectId())
                      .field("content", text)
                      .send(kTagAddNote);
    } else if (type_ == kTypePublicMessage) {
        request = ServerRequest::signedIn(this, kPublicPaths.add)
                      .field("content", text)
                      .field("publicOrgId", dictPublic_["publicOrgId"])
                      .field("publicOrgMsgId", dictPublic_["id"])
                      .send(kTagAddPublic);
    }
    // Tracked with an empty subject: only the tag matters here, for the one-at-a-time check above.
    if (request) pending_.track(request, request->tag(), Value());
}

// ---- replies ----

void CommentListBoard::handleRequest(FormRequest& request)
{
    // ReplyHandler decides success and, under the rules, shows failure tips; Pending means no
    // outcome yet, so the tracked subject is kept.
    ReplyHandler::Reply reply = ReplyHandler::handle(request, commentReplyRules());
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    // Taken before the success check, so a failed request no longer counts as underway and the
    // next send can go.
    Value subject = pending_.take(request);
    if (!reply.succeeded()) return;
    switch (reply.tag) {
    case kTagListNote:
    case kTagListPublic: commentsArrived(reply.envelope.result()); break;
    case kTagDeleteNote:
    case kTagDeletePublic: commentDeleted(subject); break;
    case kTagAddNote:
    case kTagAddPublic: commentAdded(); break;
    default: break;
    }
}

void CommentListBoard::commentsArrived(const Value& result)
{
    // The whole list is replaced, and heights are computed before the reload so heightForRow can
    // read them.
    arrayComments_ = Value::array();
    for (const Value& comment : result.elements()) arrayComments_.append(comment);
    getCellHeight(arrayComments_);
    if (myTableView) myTableView->reloadData();
}

// The comment this delete was sent for, found again by its id: a refetch in between may have
// replaced the record.
void CommentListBoard::commentDeleted(const Value& comment)
{
    for (size_t i = 0; i < arrayComments_.count(); ++i) {
        const Value& shown = arrayComments_.at(i);
        // Matches the same object or else the same id compared as text, so 12 and "12" match; only
        // the first match is removed.
        if (shown.sameObject(comment) || shown["id"].toText() == comment["id"].toText()) {
            arrayComments_.removeAt(i);
            break;
        }
    }
    if (myTableView) myTableView->reloadData();
    // The label shows the rows left in the list, while the record's commentNum is lowered by one
    // from its own value.
    lbCount_->setText("  共评论" + std::to_string(arrayComments_.count()) + "条");
    setCommentNum(record()["commentNum"].toInt() - 1);
    ToastCenter::shared().showMessage("删除成功");
}

void CommentListBoard::commentAdded()
{
    // The new comment is not inserted locally; the list is fetched again instead.
    bar_->hide();
    getCommentList();
    setCommentNum(record()["commentNum"].toInt() + 1);
    ToastCenter::shared().showMessage("评论成功");
    // Set after commentNum is raised, so the label shows the new figure; for example, 4 becomes 5.
    lbCount_->setText(stringWithFormat("  共评论%@条", {record()["commentNum"]}));
}

void CommentListBoard::setCommentNum(long long number)
{
    // Stored as text; a record that is not a dictionary is not touched.
    if (record().isDict()) record().set("commentNum", std::to_string(number));
}

void CommentListBoard::getCellHeight(const Value& comments) const
{
    const DataUtils& utils = *DataUtils::sharedInstance();
    for (const Value& comment : comments.elements()) {
        if (!comment.isDict()) continue;
        // Measured with the same runs the cell draws, at its 240 width. The row adds 40 for the
        // time line below, so text 36 high gives a 76-high row.
        double h = utils.getContentSize(CommentCell::lineRuns(comment, type_), CommentCell::kLineWidth);
        comment.set("commentHeight", decimalText(h));
        comment.set("height", decimalText(h + 40));
    }
}

// ---- the list ----

int CommentListBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayComments_.count()); }

std::shared_ptr<TableViewCell> CommentListBoard::cellForRow(TableView& table, IndexPath path)
{
    // Reuses a free cell; if the cast fails for another cell class, a new CommentCell is made and
    // built.
    auto cell = std::dynamic_pointer_cast<CommentCell>(table.dequeueReusableCell(kCommentCellIdentifier));
    if (!cell) {
        cell = make<CommentCell>(CellStyle::Default, kCommentCellIdentifier);
        cell->initSelf();
    }
    // The record and type are set before load, which reads both.
    cell->setDictComment(arrayComments_.at(static_cast<size_t>(path.row)));
    cell->setType(type_);
    cell->load();
    return cell;
}

std::optional<double> CommentListBoard::heightForRow(TableView&, IndexPath path)
{
    // Reads back the height getCellHeight stored as text.
    return arrayComments_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

// Selection only flashes; tapping a row opens nothing.
void CommentListBoard::didSelectRow(TableView& table, IndexPath path) { table.deselectRow(path, true); }
