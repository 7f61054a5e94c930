// The user's lesson notes under the header of StudentHomePageBoard.
#include "campus/StudentHomePageBoard.h"

#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"

using namespace platform;

namespace {

// One reuse name serves every note cell of this list.
constexpr const char* kStudentNoteCellIdentifier = "cell";

}  // namespace

void StudentHomePageBoard::startNotes()
{
    // The paging is reset even when the notes stay hidden.
    paging_.refresh();
    // Notes are asked for only when they are public or one's own; otherwise the alert tells friend
    // from stranger, and no request is sent and no pull or load controls are attached.
    if (!dictUser_["noteAuth"].toBool() && !isOwnPage()) {
        AlertBox::showMessage(dictUser_["friendStatus"].toBool() ? "该好友未公开笔记" : "该用户未公开笔记");
        return;
    }
    getNoteList();
    std::weak_ptr<Responder> weak = weak_from_this();
    // Both closures call the board only while the weak pointer still locks.
    auto refresher = PullRefreshControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) refresh();
    });
    auto loader = LoadMoreControl::attach(*myTableView, [this, weak] {
        if (weak.lock()) more();
    });
    // paging_ keeps the two controls, and refresher() and loader() read them from there.
    paging_.setLoaders(std::move(refresher), std::move(loader));
}

void StudentHomePageBoard::refresh()
{
    // Going back to the first page makes the reply replace the list instead of extending it.
    paging_.refresh();
    getNoteList();
}

void StudentHomePageBoard::more()
{
    // A next page is asked only when paging_.more() allows it.
    if (paging_.more()) getNoteList();
}

void StudentHomePageBoard::getNoteList()
{
    auto request = ServerRequest::signedIn(this, kNotesPath)
                       .field("pageOffset", std::to_string(paging_.pageOffset()))
                       .field("pageSize", std::to_string(paging_.pageSize()))
                       .field("userId", dictUser_["id"])
                       .send(kTagNotes);
    // Recording the request lets isCurrent later tell this page from an older one.
    paging_.asked(request);
}

// Stores each note's "height", which heightForRow reads.
void StudentHomePageBoard::getCellHeight() { ClassNoteCell::writeHeights(arrayNotes_); }

// ---- the list ----

int StudentHomePageBoard::numberOfRows(TableView&, int) { return static_cast<int>(arrayNotes_.count()); }

// Read, never measured here: the heights were written when the page arrived.
std::optional<double> StudentHomePageBoard::heightForRow(TableView&, IndexPath path)
{
    return arrayNotes_.at(static_cast<size_t>(path.row))["height"].toDouble();
}

std::shared_ptr<TableViewCell> StudentHomePageBoard::cellForRow(TableView& table, IndexPath path)
{
    // A reused cell of another class counts as none, so a new one is made and set up.
    auto cell = std::dynamic_pointer_cast<ClassNoteCell>(table.dequeueReusableCell(kStudentNoteCellIdentifier));
    if (!cell) {
        cell = make<ClassNoteCell>(CellStyle::Default, kStudentNoteCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setDictNote(arrayNotes_.at(static_cast<size_t>(path.row)));
    // The cell is handed this board so that it can reach it.
    cell->setBoard(this);
    cell->load();
    return cell;
}

void StudentHomePageBoard::didSelectRow(TableView&, IndexPath path)
{
    auto notes = make<CourseNoteBoard>();
    notes->setDictCourseNote(arrayNotes_.at(static_cast<size_t>(path.row)));
    // The note opens flagged as entered from a user's home page.
    notes->setIsUserHomePageEnter(true);
    if (stack()) stack()->push(notes, true);
}

void StudentHomePageBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}

// ---- a note's actions ----

void StudentHomePageBoard::confirmDelete(const Value& note)
{
    // Remembers the last note acted on.
    dictSelNote_ = note;
    auto alert = make<AlertBox>("", "您确认删除此笔记？");
    alert->addCancelButton("取消");
    alert->addButton("删除", DEL_CONFIRM(), note);
    alert->showFor(this);
}

void StudentHomePageBoard::deleteNote(const Value& note)
{
    dictSelNote_ = note;
    // Only one delete per note id is out at a time, while other notes can still be deleted.
    if (pending_.underway(kTagDelete, note["id"])) return;
    auto request = ServerRequest::signedIn(this, kDeletePath).field("courseNoteId", note["id"]).send(kTagDelete);
    // The note is tracked as the subject, so the reply removes that very note.
    pending_.track(request, kTagDelete, note);
}

void StudentHomePageBoard::praise(const Value& note)
{
    dictSelNote_ = note;
    // Only one praise per note id is out at a time.
    if (pending_.underway(kTagPraise, note["id"])) return;
    auto request = ServerRequest::signedIn(this, kPraisePath).field("courseNoteId", note["id"]).send(kTagPraise);
    pending_.track(request, kTagPraise, note);
}

void StudentHomePageBoard::openComments(const Value& note)
{
    dictSelNote_ = note;
    auto comments = make<CommentListBoard>();
    // The comments open in course-note mode; on return, WILL_APPEAR reloads the list to show
    // changed counts.
    comments->setType(CommentListBoard::kTypeCourseNote);
    comments->setDictNote(note);
    if (stack()) stack()->push(comments, true);
}

// ---- replies ----

// False for a reply that is not about the notes.
bool StudentHomePageBoard::handleNoteSuccess(FormRequest& request, const Value& subject, const Value& result)
{
    switch (request.tag()) {
    case kTagNotes:
        // A page asked for before the last one is stale.
        if (!paging_.isCurrent(request)) return true;
        // Offset 0 means a first page: after a refresh, a reply of 10 notes leaves exactly 10
        // rows.
        if (paging_.pageOffset() == 0) arrayNotes_ = Value::array();
        for (size_t i = 0; i < result.count(); ++i) arrayNotes_.append(result.at(i));
        // Heights are written again for the whole list after each page.
        getCellHeight();
        break;
    case kTagDelete:
        ToastCenter::shared().showMessage("删除成功");
        ClassNoteCell::removeNote(arrayNotes_, subject);
        break;
    case kTagPraise:
        ToastCenter::shared().showMessage("操作成功");
        // The count is stored as text, one more than before: "4" becomes "5".
        subject.set("praiseNum", std::to_string(subject["praiseNum"].toInt() + 1));
        break;
    default:
        // Returning false hands every other tag on to handleHeaderSuccess.
        return false;
    }
    // Reloads after any change to the notes, including a stale-free page, a delete or a praise.
    if (myTableView) myTableView->reloadData();
    return true;
}
