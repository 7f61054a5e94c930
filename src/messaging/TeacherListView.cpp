/*
 * Fills the teachers panel that ContactListView frames, through buildHeader, sendListRequest and
 * replySucceeded. The login role picks the endpoint and tag. Any successful reply replaces
 * arrayTeacher_ as one flat list in reply order, and a row pushes a CurriculumBoard for that
 * teacher.
 */
#include "messaging/TeacherListView.h"

#include "core/LoginStore.h"
#include "core/ServerRequest.h"
#include "core/Navigation.h"
#include "messaging/ContactUserCell.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/UISignal.h"
#include "timetable/CurriculumBoard.h"

using namespace platform;

namespace {

constexpr const char* kTeacherListCellIdentifier = "cell";

}  // namespace

const ClassInfo& TeacherListView::classInfo()
{
    static const ClassInfo info("TeacherListView", &ContactListView::classInfo(),
                                {handler("TeacherListView", &TeacherListView::handleUISignal_TeacherListView)});
    return info;
}

std::string TeacherListView::SEARCH() { return signalName("TeacherListView", "SEARCH"); }

std::shared_ptr<View> TeacherListView::buildHeader()
{
    double W = width();
    auto header = make<View>(Rect{0, 0, W, kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    // The button sits 10 points from the right edge, and the search field stops 10 points before
    // it. On a 320-point width the field spans 10 to 183 and the button 193 to 310.
    auto add = make<Button>(Rect{W - 127, 12, 117, 30});
    add->setImageNamed("add_colleague");
    add->addTarget(this, &TeacherListView::touchAddColleagueBtn, TouchUpInside);
    btnAddColleague_ = add;
    header->addSubview(add);
    header->addSubview(makeSearchField({10, 7, W - 147, 40}, true, SEARCH()));
    return header;
}

void TeacherListView::handleUISignal_TeacherListView(UISignal& signal)
{
    if (signal.is(SEARCH())) search(true);
}

void TeacherListView::touchAddColleagueBtn()
{
    // Nothing opens when the main interface resource has no screen under that name.
    if (auto screen = InterfaceResource::main().instantiate("SchoolTeacherViewController")) Navigation::push(screen, true);
}

void TeacherListView::sendListRequest()
{
    if (LoginStore::isTeacher())
        ServerRequest::signedIn(this, "app/friend/teacher_get_teacher_friend_list.action").send(kTagTeacherList);
    else
        ServerRequest::signedIn(this, "app/friend/stu_get_teacher_friend_list.action").send(kTagStudentList);
}

void TeacherListView::replySucceeded(int, const Value& result, const Value&)
{
    // Tag and subject are ignored, so either list reply fills the panel; a non-array result
    // empties it.
    arrayTeacher_ = result.isArray() ? result : Value::array();
    table_->reloadData();
}

int TeacherListView::numberOfRows(TableView&, int) { return static_cast<int>(arrayTeacher_.count()); }

std::shared_ptr<TableViewCell> TeacherListView::cellForRow(TableView& table, IndexPath path)
{
    // New cells get initSelf once; reused ones only take the row's data.
    auto cell = std::dynamic_pointer_cast<ContactUserCell>(table.dequeueReusableCell(kTeacherListCellIdentifier));
    if (!cell) {
        cell = make<ContactUserCell>(CellStyle::Default, kTeacherListCellIdentifier);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    cell->setDictContact(arrayTeacher_.at(static_cast<size_t>(path.row)));
    cell->load();
    return cell;
}

void TeacherListView::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    const Value& row = arrayTeacher_.at(static_cast<size_t>(path.row));
    auto page = make<CurriculumBoard>();
    page->setDictUser(row);
    // A friend opens in mode 1 and anyone else in mode 3, the same as in the search results.
    page->setType(row["friendStatus"].toBool() ? 1 : 3);
    Navigation::push(page, true);
}
