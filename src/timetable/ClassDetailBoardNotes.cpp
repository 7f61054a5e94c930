// The lesson detail's notes: the feed and its row heights, ordering, the comment bar with its
// emoji keyboard, and deleting, praising and commenting on a note.
#include "timetable/ClassDetailBoard.h"

#include "core/BaseButton.h"
#include "core/DataUtils.h"
#include "core/ServerRequest.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "core/FaceInput.h"
#include "core/FaceSelectView.h"
#include "platform/base/NoticeCenter.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PhotoItem.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "timetable/ClassDetailCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

constexpr const char* kNotesPath = "app/course/get_course_note.action";
constexpr const char* kDeletePath = "app/course/del_course_note.action";
constexpr const char* kCommentPath = "app/course/add_course_note_comment.action";
constexpr const char* kPraisePath = "app/course/add_note_praise.action";
// Reuse identifier shared by the dequeue and the constructor in cellForRow; if the two differed, a
// fresh cell would be built for every row.
constexpr const char* kNoteCellIdentifier = "cell";
// Duration handed to Animation::run when the comment bar follows the keyboard's end frame.
constexpr double kNotesKeyboardFollow = 0.1;

std::string noteDecimalText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// True for empty text or text of only spaces and tabs; a newline counts as content, so "\n" is not
// blank.
bool isBlankNote(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// Returns false only for a signal it does not name, leaving that signal for another handler such
// as handleRatingSignal.
bool ClassDetailBoard::handleNoteSignal(UISignal& signal)
{
    if (signal.is(ORDER())) {
        toggleOrder();
    } else if (signal.is(COMMENT())) {
        // COMMENT records the note both as the selection and as the target that sendComment later
        // reads from commentNote_.
        dictSelNote_ = signal.object();
        commentNote_ = signal.object();
        showToolBar();
    } else if (signal.is(COMMENT_ALL())) {
        openAllComments(signal.object());
    } else if (signal.is(SEND_COMMENT())) {
        sendComment();
    } else if (signal.is(DEL_ALERT())) {
        askDelete(signal.object());
    } else if (signal.is(DEL())) {
        deleteNote(signal.object());
    } else if (signal.is(LIKE())) {
        praise(signal.object());
    } else if (signal.is(FACE())) {
        openFaces();
    } else if (signal.is(HIDE())) {
        hideToolBar();
    } else {
        return false;
    }
    return true;
}

// ---- the feed ----

void ClassDetailBoard::getCourseNote(const Value& lessonId)
{
    // Asks for the first page of at most 100 notes, ordered "hot" or "time" by isHot_; the course
    // id comes from the selected course and the schedule id from the argument.
    auto request = ServerRequest::signedIn(this, kNotesPath)
                       .field("courseId", dictSelCourse_["courseId"])
                       .field("courseSchedId", lessonId)
                       .field("orderType", isHot_ ? "hot" : "time")
                       .field("pageOffset", "0")
                       .field("pageSize", "100")
                       .send(kTagNotes);
    // The lesson id is kept with the request so that showNotes can drop a reply for a lesson that
    // is no longer selected.
    track(request, kTagNotes, lessonId);
}

// Writes each note's row height into "height" and each comment's measured height into
// "commentHeight", which ClassDetailCell::loadComments uses as the frame height. The constants
// follow the cell layout: the name ends at 30, text starts 5 below it, a voice player starts 10
// below and is 32 high (42 in all), and photos start 10 below the body in rows of 55. Example:
// text 40 high gives 30+5+40+10 = 85; four pictures add ceil(4/3)*55 = 110, giving 195; comments
// of 20 and 18 give 233.
void ClassDetailBoard::getTableCellHeight(const Value& notes)
{
    const DataUtils& utils = *DataUtils::sharedInstance();
    for (const Value& note : notes.elements()) {
        double h = 30;
        // A voice note takes the fixed 42 whatever its content text is.
        if (!note["voiceRecordUrl"].toText().empty())
            h += 42;
        else
            h += 5 + ClassDetailCell::contentHeight(note["content"].toText());
        h += 10;
        size_t pictures = note["pics"].count();
        if (pictures > 0) h += std::ceil(static_cast<double>(pictures) / 3) * 55;
        long long commentNum = note["commentNum"].toInt();
        if (commentNum > 0) {
            for (const Value& comment : note["comments"].elements()) {
                // The measured run starts with "name:", as the cell displays it, so the prefix
                // counts toward the comment's height.
                Value runs = Value::array({Value(comment["commentUserName"].toText() + ":")});
                utils.getMessageRange(comment["content"].toText(), runs);
                double height = utils.getContentSize(runs, ClassDetailCell::kContentWidth);
                comment.set("commentHeight", noteDecimalText(height));
                h += height;
            }
            // Room for the link to all comments, added only when the note has more comments than
            // the cell shows.
            if (commentNum > ClassDetailCell::kComments) h += 40;
        }
        note.set("height", noteDecimalText(h));
    }
}

// A notes reply (an empty list for `STATUS` 2) shows only while its lesson is still selected.
void ClassDetailBoard::showNotes(const Value& lessonId, const Value& notes)
{
    if (isSelectedLesson(lessonId)) reloadNotes(notes);
}

void ClassDetailBoard::reloadNotes(const Value& notes)
{
    // A reply that is not an array becomes an empty list, which clears the feed.
    Value list = notes.isArray() ? notes : Value::array();
    // Heights must exist before the reload, because heightForRow reads them from each note.
    getTableCellHeight(list);
    arrayCourseNote_ = list;
    if (myTableView) myTableView->reloadData();
}

// One row per note; the section argument is ignored.
int ClassDetailBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayCourseNote_.count()); }

std::shared_ptr<TableViewCell> ClassDetailBoard::cellForRow(TableView& table, IndexPath path)
{
    // The cast yields null for an empty queue or a cell of another type, and a new cell is built
    // in either case.
    auto cell = std::dynamic_pointer_cast<ClassDetailCell>(table.dequeueReusableCell(kNoteCellIdentifier));
    if (!cell) {
        cell = make<ClassDetailCell>(CellStyle::Default, kNoteCellIdentifier);
        // initSelf builds the subviews once per new cell; load below refills them on every reuse.
        cell->initSelf();
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setDictNote(arrayCourseNote_.at(static_cast<size_t>(path.row)));
    cell->setBoard(this);
    cell->load();
    return cell;
}

std::optional<double> ClassDetailBoard::heightForRow(TableView&, IndexPath path)
{
    // Reads back the text height written by getTableCellHeight.
    return arrayCourseNote_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

void ClassDetailBoard::scrollViewDidScroll(ScrollView& scrollView)
{
    // Only scrolls of the notes table matter, and only once the bar has been built.
    if (&scrollView != myTableView.get() || !toolBar_) return;
    toolBar_->setHidden(true);
    // Scrolling discards typed text and dismisses both the keyboard and the face panel.
    field_->setText("");
    field_->resignFirstResponder();
    if (faceChooseView_) faceChooseView_->setHidden(true);
}

void ClassDetailBoard::toggleOrder()
{
    // The comment bar is closed before the list is reloaded in the other order.
    sendUISignal(HIDE());
    isHot_ = !isHot_;
    btnOrder_->setImageNamed(isHot_ ? "hot" : "time2");
    // Reloads the selected lesson, which getCourseNote sends as courseSchedId.
    getCourseNote(dictSelCourse_["id"]);
}

void ClassDetailBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}

// ---- the comment bar ----

void ClassDetailBoard::buildToolBar()
{
    // Built lazily on the first comment; its width follows the view while the children keep fixed
    // frames.
    double W = view()->width();
    toolBar_ = make<View>(Rect{0, 0, W, kToolBarHeight});
    toolBar_->setBackgroundColor(Color::rgb(242, 242, 242));
    auto face = BaseButton::initBaseBtn(Image::named("face"), nullptr);
    face->setFrame({0, 0, 50, 50});
    face->setSignal(FACE());
    toolBar_->addSubview(face);
    field_ = make<SignalTextView>(Rect{50, 10, 180, 30});
    field_->setPlaceholder("我也来说一句");
    field_->setFont(Font::system(14));
    field_->setBackgroundColor(Color::white());
    field_->setBorderWidth(0.5);
    field_->setBorderColor(Color::rgb(167, 167, 167));
    toolBar_->addSubview(field_);
    auto send = BaseButton::initBaseBtn(Image::named("btn_send"), Image::named("btn_send_pre"), "发表", Color::black(),
                                        Font::system(15));
    send->setFrame({240, 10, 70, 30});
    send->setSignal(SEND_COMMENT());
    toolBar_->addSubview(send);
    view()->addSubview(toolBar_);
}

void ClassDetailBoard::showToolBar()
{
    if (!toolBar_) buildToolBar();
    // Each opening starts with an empty field, even when an earlier comment was left unsent.
    field_->setText("");
    toolBar_->setHidden(false);
    field_->becomeFirstResponder();
    view()->bringSubviewToFront(toolBar_.get());
}

void ClassDetailBoard::hideToolBar()
{
    if (!toolBar_) return;
    field_->resignFirstResponder();
    if (faceChooseView_) faceChooseView_->setHidden(true);
    toolBar_->setHidden(true);
}

// The bar rides on the keyboard (the phone's layout): at the screen's bottom once it goes.
void ClassDetailBoard::keyboardWillChangeFrame(const Notice& notice)
{
    // Example: with the screen 667 high and a keyboard ending at y 700, top is clamped to 667, and
    // the bar sits at 667 - kToolBarHeight - kBarOffset.
    if (!toolBar_ || !MainScreen::isPhone()) return;
    double top = std::min(Keyboard::endFrame(notice).y, MainScreen::height());
    // The animation holds only a weak reference, so it does not keep alive a bar the board has
    // dropped, and it does nothing if the bar is gone.
    std::weak_ptr<View> weakBar = toolBar_;
    Animation::run(kNotesKeyboardFollow, [weakBar, top] {
        if (auto bar = weakBar.lock()) bar->setOrigin({bar->frame().x, top - kToolBarHeight - kBarOffset});
    });
}

void ClassDetailBoard::openFaces()
{
    if (!faceChooseView_) {
        const Rect area = belowBars();
        // The panel is built once, flush with the bottom of the area below the bars.
        faceChooseView_ = make<FaceSelectView>(Rect{0, area.height - kFacePanelHeight, area.width, kFacePanelHeight});
        faceChooseView_->setMainCtrl(this);
        faceChooseView_->loadContent();
        view()->addSubview(faceChooseView_);
    }
    // The keyboard is dismissed so the panel takes its place.
    if (field_) field_->resignFirstResponder();
    faceChooseView_->setHidden(false);
    view()->bringSubviewToFront(faceChooseView_.get());
    // The bar sits directly on top of the panel, without the kBarOffset used when following the
    // keyboard.
    if (toolBar_)
        toolBar_->setOrigin({toolBar_->frame().x, faceChooseView_->frame().y - kToolBarHeight});
}

void ClassDetailBoard::chooseFace(const std::string& token)
{
    // Faces are edited into the field's text, so sendComment sends them as part of the content.
    if (field_) FaceInput::appendFace(*field_, token);
}

void ClassDetailBoard::delFace()
{
    if (field_) FaceInput::deleteFace(*field_);
}

void ClassDetailBoard::sendComment()
{
    if (!field_) return;
    if (isBlankNote(field_->text())) {
        ToastCenter::shared().showMessage("请输入评论内容");
        return;
    }
    // One comment at a time: a second tap while it goes sends nothing.
    if (pending_.tracks(kTagComment)) return;
    auto request = ServerRequest::signedIn(this, kCommentPath)
                       .field("courseNoteId", commentNote_["id"])
                       .field("content", field_->text())
                       .send(kTagComment);
    // The note is kept with the request as the context of its reply.
    track(request, kTagComment, commentNote_);
}

void ClassDetailBoard::commentSent()
{
    if (field_) field_->resignFirstResponder();
    if (toolBar_) toolBar_->setHidden(true);
    if (faceChooseView_) faceChooseView_->setHidden(true);
    // The whole list is refetched rather than patched, so comment counts and heights come back
    // from the server.
    getCourseNote(dictSelCourse_["id"]);
    ToastCenter::shared().showMessage("评论成功");
}

// ---- the note actions ----

void ClassDetailBoard::openAllComments(const Value& note)
{
    dictSelNote_ = note;
    auto comments = make<CommentListBoard>();
    comments->setDictNote(note);
    comments->setType(CommentListBoard::kTypeCourseNote);
    // Pushed animated; nothing happens if the board is not on a stack.
    if (BoardStack* s = stack()) s->push(comments, true);
}

void ClassDetailBoard::askDelete(const Value& note)
{
    auto alert = make<AlertBox>("您确认删除此课堂笔记?", "");
    alert->addCancelButton("取消");
    // The delete button emits DEL with the note, which handleNoteSignal routes to deleteNote.
    alert->addButton("删除", DEL(), note);
    alert->showFor(this);
}

void ClassDetailBoard::deleteNote(const Value& note)
{
    dictSelNote_ = note;
    auto request = ServerRequest::signedIn(this, kDeletePath).field("courseNoteId", note["id"]).send(kTagDelete);
    track(request, kTagDelete, note);
}

void ClassDetailBoard::noteDeleted(const Value& note)
{
    // The deleted note, also when a later notes reply holds it as a new record.
    for (size_t i = 0; i < arrayCourseNote_.count(); ++i)
        if (const Value& shown = arrayCourseNote_.at(i);
            shown.sameObject(note) || (note.has("id") && shown["id"].toInt() == note["id"].toInt())) {
            // Only the first match is removed.
            arrayCourseNote_.removeAt(i);
            break;
        }
    // The table reloads even when no shown note matched.
    myTableView->reloadData();
    ToastCenter::shared().showMessage("删除成功");
}

void ClassDetailBoard::praise(const Value& note)
{
    dictSelNote_ = note;
    // That note's praise is on its way: a second tap adds nothing.
    if (underway(kTagPraise, note["id"])) return;
    auto request = ServerRequest::signedIn(this, kPraisePath).field("courseNoteId", note["id"]).send(kTagPraise);
    track(request, kTagPraise, note);
}

void ClassDetailBoard::notePraised(const Value& note)
{
    ToastCenter::shared().showMessage("操作成功");
    // The count is raised locally and stored as text, so "3" becomes "4", without refetching; a
    // context that is not a dictionary is skipped.
    if (note.isDict()) note.set("praiseNum", std::to_string(note["praiseNum"].toInt() + 1));
    myTableView->reloadData();
}
