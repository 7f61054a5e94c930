/*
 * Fills the friends panel that ContactListView frames, through the hooks it overrides:
 * buildHeader, sendListRequest and replySucceeded. The login role picks the list endpoint and its
 * tag, and both tags lead to fillSections. fillSections groups the reply into arrayStudent_ as
 * {indexChar, array} sections, which every data source method indexes by section, then row. A
 * swipe delete sends a request tracked in pending_ with the deleted row as its subject; that
 * subject comes back to replySucceeded under kTagDelete, and friendDeleted takes the row out.
 */
#include "messaging/StudentListView.h"

#include "campus/StudentHomePageBoard.h"
#include "campus/StudentListBoard.h"
#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "core/Navigation.h"
#include "messaging/FriendContactCell.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/UISignal.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kStudentViewCellIdentifier = "cell";
constexpr const char* kNoLetter = "#";

// Rows without an `indexChar` key fall under "#", which sorts ahead of letters in fillSections.
std::string letterOf(const Value& row) { return row.has("indexChar") ? row["indexChar"].toText() : kNoLetter; }

}  // namespace

const ClassInfo& StudentListView::classInfo()
{
    static const ClassInfo info("StudentListView", &ContactListView::classInfo(),
                                {handler("StudentListView", &StudentListView::handleUISignal_StudentListView)});
    return info;
}

std::string StudentListView::SEARCH() { return signalName("StudentListView", "SEARCH"); }
std::string StudentListView::ADD() { return signalName("StudentListView", "ADD"); }

std::shared_ptr<View> StudentListView::buildHeader()
{
    bool teacher = LoginStore::isTeacher();
    // Students get a second row of the same height for the add-classmates button, so their header
    // is twice kHeaderHeight; teachers get the search row alone.
    auto header = make<View>(Rect{0, 0, width(), teacher ? kHeaderHeight : 2 * kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    header->addSubview(makeSearchField({20, 7, 280, 40}, false, SEARCH()));
    if (!teacher) {
        auto add = make<SignalButton>(Rect{0, kHeaderHeight, width(), kHeaderHeight});
        add->setSignal(ADD());
        auto picture = make<SignalImageView>(Rect{10, 0, 55, 55});
        picture->setImageNamed("add_friends");
        add->addSubview(picture);
        auto label = make<Label>(Rect{picture->frame().maxX(), 0, 200, 55});
        label->setText("添加同学为好友");
        label->setFont(Font::system(15));
        label->setTextColor(Color::black());
        add->addSubview(label);
        header->addSubview(add);
    }
    return header;
}

void StudentListView::handleUISignal_StudentListView(UISignal& signal)
{
    if (signal.is(SEARCH())) {
        search(false);
    } else if (signal.is(ADD())) {
        auto classmates = make<StudentListBoard>();
        classmates->setIsSearchClassmate(true);
        Navigation::push(classmates, true);
    }
}

void StudentListView::sendListRequest()
{
    if (LoginStore::isTeacher())
        ServerRequest::signedIn(this, "app/friend/teacher_get_stu_friend_list.action").send(kTagTeacherList);
    else
        ServerRequest::signedIn(this, "app/friend/stu_get_stu_friend_list.action").send(kTagStudentList);
}

void StudentListView::replySucceeded(int tag, const Value& result, const Value& subject)
{
    // Both list tags are filled the same way; only the delete tag uses the subject tracked with
    // its request.
    if (tag == kTagDelete)
        friendDeleted(subject);
    else if (tag == kTagTeacherList || tag == kTagStudentList)
        fillSections(result);
}

// Rows go under the letter the server gave them, in reply order; the letters in text order.
void StudentListView::fillSections(const Value& rows)
{
    Value sections = Value::array();
    for (const Value& row : rows.elements()) {
        std::string letter = letterOf(row);
        // This is a linear search over the sections built so far, so each row costs one look per
        // existing section.
        auto section = std::find_if(sections.elements().begin(), sections.elements().end(),
                                    [&](const Value& s) { return s["indexChar"].toText() == letter; });
        if (section != sections.elements().end())
            (*section)["array"].append(row);
        else
            sections.append(Value::dict({{"indexChar", letter}, {"array", Value::array({row})}}));
    }
    std::vector<Value> ordered(sections.elements().begin(), sections.elements().end());
    // Letters compare as byte strings. Replies lettered B, A, B, # build sections B[1st, 3rd],
    // A[2nd] and #[4th], which sort to #, A, B, and each section keeps reply order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Value& a, const Value& b) { return a["indexChar"].toText() < b["indexChar"].toText(); });
    // arrayStudent_ is rebuilt from scratch, so sections from an earlier reply never linger.
    arrayStudent_ = Value::array();
    for (const Value& s : ordered) arrayStudent_.append(s);
    table_->reloadData();
}

// The user this delete was sent for, wherever the list now holds it; nothing when it is gone.
void StudentListView::friendDeleted(const Value& user)
{
    // The message shows before the search, so it appears even when the row is no longer listed.
    AlertBox::showMessage("删除成功");
    for (size_t s = 0; s < arrayStudent_.count(); ++s) {
        const Value& rows = arrayStudent_.at(s)["array"];
        for (size_t r = 0; r < rows.count(); ++r) {
            // Rows are matched by id text, not by position, since the list may have been refilled
            // since the swipe.
            if (rows.at(r)["id"].toText() != user["id"].toText()) continue;
            // Removing the last row of a section removes the section too, so no empty letter
            // header or index title stays behind.
            if (rows.count() == 1)
                arrayStudent_.removeAt(s);
            else
                rows.removeAt(r);
            table_->reloadData();
            return;
        }
    }
}

const Value& StudentListView::rowAt(IndexPath path) const
{
    return arrayStudent_.at(static_cast<size_t>(path.section))["array"].at(static_cast<size_t>(path.row));
}

int StudentListView::numberOfSections(TableView&) { return static_cast<int>(arrayStudent_.count()); }

int StudentListView::numberOfRows(TableView&, int section)
{
    return static_cast<int>(arrayStudent_.at(static_cast<size_t>(section))["array"].count());
}

std::shared_ptr<TableViewCell> StudentListView::cellForRow(TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<FriendContactCell>(table.dequeueReusableCell(kStudentViewCellIdentifier));
    if (!cell) {
        cell = make<FriendContactCell>(CellStyle::Default, kStudentViewCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setDictContact(rowAt(path));
    cell->load();
    return cell;
}

std::string StudentListView::titleForHeader(TableView&, int section)
{
    return arrayStudent_.at(static_cast<size_t>(section))["indexChar"].toText();
}

std::vector<std::string> StudentListView::sectionIndexTitles(TableView&)
{
    std::vector<std::string> titles;
    // Titles follow arrayStudent_ order, so index title i jumps to section i.
    for (const Value& s : arrayStudent_.elements()) titles.push_back(s["indexChar"].toText());
    return titles;
}

std::optional<double> StudentListView::heightForHeader(TableView&, int) { return kSectionHeaderHeight; }

void StudentListView::commitDeleteRow(TableView&, IndexPath path)
{
    // The row is copied before the request, so the subject stays valid if the list changes. The
    // row itself stays on screen until the delete reply arrives.
    Value user = rowAt(path);
    auto request = ServerRequest::signedIn(this, "app/friend/del_friend.action").field("delUserId", user["id"]).send(kTagDelete);
    pending_.track(request, kTagDelete, user);
}

void StudentListView::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    auto page = make<StudentHomePageBoard>();
    page->setDictUser(rowAt(path));
    // A friend always opens in mode 1 here.
    page->setType(1);
    Navigation::push(page, true);
}
