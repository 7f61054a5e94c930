/*
 * Shows a list of schools, each a section whose header opens or closes the list of its teachers,
 * filled from the reply to a signed-in request. The reply's result array becomes arraySchool_ and
 * replaces what was shown, and a result that is not an array empties the list. Tapping a header
 * sends EXPAND with that school's group, whose expand flag is flipped before the table reloads, so
 * the row counts follow the flag. Selecting a teacher pushes that teacher's home page onto the
 * board stack.
 */
#include "messaging/SchoolTeacherViewController.h"

#include "campus/TeacherHomePageViewController.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/ViewBorder.h"
#include "messaging/WorkMatePrototypes.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

constexpr const char* kSection = "school_section";
constexpr const char* kSchoolTeacherCellIdentifier = "teacher_cell";

// A subview of a prototype row, moved to end the given distance from the right edge.
void alignRight(View& view, double W, double margin)
{
    // Keeps the view's y: with a row width of 375, a view width of 20 and a margin of 20, its left
    // edge goes to 335.
    view.setOrigin({W - view.frame().width - margin, view.frame().y});
}

}  // namespace

const ClassInfo& SchoolTeacherViewController::classInfo()
{
    static const ClassInfo info(
        "SchoolTeacherViewController", &BaseBoard::classInfo(),
        {
            handler("SchoolTeacherViewController", &SchoolTeacherViewController::handleUISignal_SchoolTeacherViewController),
            handler("ScreenBoard", &SchoolTeacherViewController::handleUISignal_ScreenBoard),
        });
    return info;
}

std::string SchoolTeacherViewController::EXPAND() { return signalName("SchoolTeacherViewController", "EXPAND"); }

void SchoolTeacherViewController::handleUISignal_ScreenBoard(UISignal& signal)
{
    // The table is built on CREATE_VIEWS, while the request goes out on every WILL_APPEAR, so the
    // list is fetched again each time the board appears.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("学校同事");
        buildList();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
        ServerRequest::signedIn(this, kPath).send(kTag);
    }
}

void SchoolTeacherViewController::buildList()
{
    auto table = make<TableView>(view()->bounds());
    table->setAutoresizingMask(FlexibleSize);
    InterfaceResource::main().registerCells(*table, {kSection, kSchoolTeacherCellIdentifier});
    table->setTableFooterView(make<View>(Rect{}));
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;
}

void SchoolTeacherViewController::handleUISignal_SchoolTeacherViewController(UISignal& signal)
{
    if (!signal.is(EXPAND())) return;
    const Value& group = signal.object();
    // The flag is set on the group the signal carries, the one viewForHeader attached to the
    // header tap; an absent flag reads as false, so the first tap expands.
    if (group.isDict()) group.set("expand", Value(!group["expand"].toBool()));
    if (myTableView) myTableView->reloadData();
}

void SchoolTeacherViewController::handleRequest(FormRequest& request)
{
    ReplyHandler::Rules rules;
    rules.failureTip = ReplyHandler::Rules::FailureTip::None;
    ReplyHandler::Reply reply = ReplyHandler::handle(request, rules);
    // Failures show no tip and are dropped, as are replies carrying another tag, and the previous
    // list stays in place.
    if (!reply.succeeded() || reply.tag != kTag) return;
    const Value& result = reply.envelope.result();
    arraySchool_ = result.isArray() ? result : Value::array();
    if (myTableView) myTableView->reloadData();
}

const Value& SchoolTeacherViewController::school(int section) const { return arraySchool_.at(static_cast<size_t>(section)); }

int SchoolTeacherViewController::numberOfSections(TableView&) { return static_cast<int>(arraySchool_.count()); }

int SchoolTeacherViewController::numberOfRows(TableView&, int section)
{
    const Value& group = school(section);
    // A collapsed school has no rows; an expanded one has one row per entry of its userList.
    return group["expand"].toBool() ? static_cast<int>(group["userList"].count()) : 0;
}

std::optional<double> SchoolTeacherViewController::heightForRow(TableView&, IndexPath) { return WorkMatePrototypes::kHeight; }

std::optional<double> SchoolTeacherViewController::heightForHeader(TableView&, int) { return WorkMatePrototypes::kHeight; }

std::shared_ptr<View> SchoolTeacherViewController::viewForHeader(TableView& table, int section)
{
    auto header = table.dequeueReusableCell(kSection);
    // Without a registered header prototype, the section gets no header view.
    if (!header) return nullptr;
    double W = view()->width();
    const Value& group = school(section);
    header->setFrame({0, 0, W, WorkMatePrototypes::kHeight});
    header->setBackgroundColor(Color::white());
    ViewBorder::addBoard(*header, ViewBorder::Top | ViewBorder::Bottom, 0.5, Color::hex(0xCBCBCB));
    if (auto* picture = dynamic_cast<ImageView*>(header->viewWithTag(WorkMatePrototypes::kPictureTag)))
        setImageWithURL(*picture, group["school"]["picUrl"].toText(), "school_avatar");
    if (auto* name = dynamic_cast<Label*>(header->viewWithTag(WorkMatePrototypes::kNameTag)))
        name->setText(group["school"]["schoolName"].toText());
    if (auto* arrow = dynamic_cast<ImageView*>(header->viewWithTag(WorkMatePrototypes::kMarkTag))) {
        alignRight(*arrow, W, 20);
        // The arrow points up while the teacher list is open.
        arrow->setImageNamed(group["expand"].toBool() ? "arrow_up" : "arrow_down");
    }
    // The tap carries the group itself, so the EXPAND handler flips this section's flag.
    header->contentView()->setTapSignal(EXPAND(), group);
    return header;
}

std::shared_ptr<TableViewCell> SchoolTeacherViewController::cellForRow(TableView& table, IndexPath path)
{
    auto cell = table.dequeueReusableCell(kSchoolTeacherCellIdentifier);
    // The teacher is found by section and then by row, the same userList that numberOfRows
    // counted.
    const Value& teacher = school(path.section)["userList"].at(static_cast<size_t>(path.row));
    if (auto* avatar = dynamic_cast<ImageView*>(cell->viewWithTag(WorkMatePrototypes::kPictureTag)))
        setImageWithURL(*avatar, teacher["picUrl"].toText(), "default_avatar");
    if (auto* name = dynamic_cast<Label*>(cell->viewWithTag(WorkMatePrototypes::kNameTag)))
        name->setText(teacher["nickName"].toText());
    if (auto* mark = cell->viewWithTag(WorkMatePrototypes::kMarkTag)) {
        alignRight(*mark, view()->width(), 28);
        // The mark shows only for teachers whose friendStatus is false or absent.
        mark->setHidden(teacher["friendStatus"].toBool());
    }
    return cell;
}

// The row stays selected: the teacher's page covers it.
void SchoolTeacherViewController::didSelectRow(TableView&, IndexPath path)
{
    // The page comes from the interface resource; if it cannot be made, the selection does
    // nothing.
    auto page = InterfaceResource::main().instantiate<TeacherHomePageViewController>("TeacherHomePageViewController");
    if (!page) return;
    page->setDictTeacher(school(path.section)["userList"].at(static_cast<size_t>(path.row)));
    // The page is pushed only when the board sits in a stack.
    if (auto* s = stack()) s->push(page, true);
}
