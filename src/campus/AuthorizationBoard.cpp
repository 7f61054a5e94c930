/*
 * A screen that lists a lesson's students in lettered sections and lets one of them be given, or
 * lose, the assistant's right. When its views are created, it builds the table and fills
 * dataArray_ from studentArray_, giving each name the index of its model as its id, so that
 * studentAt can map a section row back to its StudentModel. A tap changes chosenStuId_ and redraws
 * the list before the request goes out. choiceBefore_ keeps the earlier choice for each request in
 * flight, and handleRequest puts it back when the reply fails.
 */
#include "campus/AuthorizationBoard.h"

#include "campus/AuthorizationCell.h"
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

constexpr const char* kGrantPath = "app/course/grant_sign.action";
constexpr const char* kCellIdentifier = "cell";
constexpr const char* kWorking = "正在操作";
constexpr double kBarsHeight = 64;

const ReplyHandler::Rules kReplyRules{ReplyHandler::Rules::OnFailure::Alert, ReplyHandler::Rules::Pass110::Never,
                                      ReplyHandler::Rules::FailureTip::None};

}  // namespace

const ClassInfo& AuthorizationBoard::classInfo()
{
    // Built once as a function-local static; it chains to BaseBoard's class info and routes
    // ScreenBoard and NaviBar signals to the two handlers below.
    static const ClassInfo info("AuthorizationBoard", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &AuthorizationBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &AuthorizationBoard::handleUISignal_NaviBar),
                                });
    return info;
}

void AuthorizationBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    // CREATE_VIEWS builds the bar and the list once, while WILL_APPEAR shows the navigation bar
    // again on each appearance.
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        showBackBtn();
        setTitle("授权");
        loadContent();
    } else if (signal.is(WILL_APPEAR())) {
        showNavigationBar(true);
    }
}

void AuthorizationBoard::handleUISignal_NaviBar(UISignal& signal)
{
    // Pops with animation only when the board sits in a stack; without one the tap does nothing.
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (auto* s = stack()) s->pop(true);
}

void AuthorizationBoard::loadContent()
{
    // The table is shorter than the view by kBarsHeight: a view 667 tall gives a table 603 tall.
    auto table = make<TableView>(Rect{0, 0, view()->width(), view()->height() - kBarsHeight});
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(SeparatorStyle::SingleLine);
    table->setTableFooterView(make<View>());
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    myTableView = table;

    std::vector<ChineseString> names;
    for (const Value& row : studentArray_.elements()) {
        ChineseString name;
        name.setHanzi(row["stuName"].toText());
        // The id is the index this row's model gets from the push below, so the third row gets
        // "2"; studentAt reads it back.
        name.setIdStr(std::to_string(dataArray_.size()));
        names.push_back(std::move(name));
        dataArray_.push_back(StudentModel::fromRow(row));
    }
    // Both are built from the same names, so the title at index i heads the rows of section i.
    indexArray_ = ChineseString::IndexArray(names);
    letterResultArray_ = ChineseString::LetterSortArray(names);
    // Once, before the first row is filled: rows made later by scrolling must show the
    // current choice, not the holder at opening.
    selectStudent();
}

void AuthorizationBoard::selectStudent()
{
    // Only a listed student whose id equals a non-empty studentPower_ becomes the choice;
    // otherwise chosenStuId_ keeps its value.
    for (const StudentModel& student : dataArray_)
        if (!studentPower_.empty() && student.stuId == studentPower_) chosenStuId_ = student.stuId;
}

// ---- the list ----

int AuthorizationBoard::numberOfSections(TableView&) { return static_cast<int>(indexArray_.size()); }

int AuthorizationBoard::numberOfRows(TableView&, int section)
{
    // Sections outside the built list report no rows rather than indexing past the end.
    if (section < 0 || static_cast<size_t>(section) >= letterResultArray_.size()) return 0;
    return static_cast<int>(letterResultArray_[static_cast<size_t>(section)].size());
}

std::string AuthorizationBoard::titleForHeader(TableView&, int section)
{
    if (section < 0 || static_cast<size_t>(section) >= indexArray_.size()) return {};
    return indexArray_[static_cast<size_t>(section)];
}

std::vector<std::string> AuthorizationBoard::sectionIndexTitles(TableView&) { return indexArray_; }

const StudentModel* AuthorizationBoard::studentAt(IndexPath path) const
{
    if (path.section < 0 || static_cast<size_t>(path.section) >= letterResultArray_.size()) return nullptr;
    const auto& section = letterResultArray_[static_cast<size_t>(path.section)];
    if (path.row < 0 || static_cast<size_t>(path.row) >= section.size()) return nullptr;
    // idStr holds the decimal index set in loadContent; the bound check below still guards
    // dataArray_.
    size_t index = std::stoul(section[static_cast<size_t>(path.row)].idStr());
    return index < dataArray_.size() ? &dataArray_[index] : nullptr;
}

std::shared_ptr<TableViewCell> AuthorizationBoard::cellForRow(TableView& table, IndexPath path)
{
    // The cast gives null when the reused cell is not an AuthorizationCell, and a fresh cell is
    // made then.
    auto cell = std::dynamic_pointer_cast<AuthorizationCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = make<AuthorizationCell>(CellStyle::Default, kCellIdentifier);
        cell->setFrame({0, 0, table.width(), 50});
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->initSelf();
    }
    cell->setBackgroundColor(Color::clear());
    const StudentModel* student = studentAt(path);
    if (!student) return cell;
    // An empty choice marks no row, so a student with an empty id is never shown as chosen.
    cell->setIsSelected(!chosenStuId_.empty() && student->stuId == chosenStuId_);
    std::weak_ptr<Responder> weak = weak_from_this();
    // The weak reference lets a tap reach tapped only while the board is still alive; path is the
    // one this cell was filled for.
    cell->setStudentBlock([weak, this, path](bool selected) {
        if (weak.lock()) tapped(path, selected);
    });
    cell->reloadDataWith(*student);
    return cell;
}

void AuthorizationBoard::reloadList()
{
    if (myTableView) myTableView->reloadData();
}

// ---- giving and taking back ----

void AuthorizationBoard::tapped(IndexPath path, bool selected)
{
    const StudentModel* student = studentAt(path);
    if (!student) return;
    if (selected)
        authorizatonName(*student);
    else
        cancelAthorizatonName(*student);
}

// The new holder only: the server keeps one assistant a lesson, so the previous one needs no
// withdrawal of its own.
void AuthorizationBoard::authorizatonName(const StudentModel& student)
{
    // The choice changes at once; the earlier one travels with the request so that a failed reply
    // can restore it.
    const std::string before = chosenStuId_;
    chosenStuId_ = student.stuId;
    reloadList();
    send(student, student.stuId, kTagGrant, before);
}

void AuthorizationBoard::cancelAthorizatonName(const StudentModel& student)
{
    const std::string before = chosenStuId_;
    chosenStuId_.clear();
    reloadList();
    // A withdrawal sends "0" as the assistant id.
    send(student, "0", kTagWithdraw, before);
}

void AuthorizationBoard::send(const StudentModel& student, const std::string& signAssistantId, int tag,
                              const std::string& choiceBefore)
{
    auto request = ServerRequest::signedIn(this, kGrantPath)
                       .field("courseSchedId", student.courseSchedId)
                       .field("signAssistantId", signAssistantId)
                       .send(tag);
    // Keyed by the request's address, which is how handleRequest finds it again.
    choiceBefore_[request.get()] = choiceBefore;
    ToastCenter::shared().showLoading(kWorking);
}

void AuthorizationBoard::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::handle(request, kReplyRules);
    // A pending reply leaves the entry in place for the later, final call.
    if (reply.outcome == ReplyHandler::Outcome::Pending) return;
    auto before = choiceBefore_.find(&request);
    // Requests this board did not record are ignored.
    if (before == choiceBefore_.end()) return;
    std::string choiceBefore = before->second;
    // Erased before the outcome is read, so each request restores at most once.
    choiceBefore_.erase(before);
    if (reply.succeeded()) {
        ToastCenter::shared().showMessage(reply.tag == kTagGrant ? "授权成功" : "取消授权成功");
        return;
    }
    // Not granted nor withdrawn: the list shows again who held the right before the tap.
    chosenStuId_ = choiceBefore;
    // If A was chosen and the tap on B fails, chosenStuId_ is A again and the rows redraw to show
    // it.
    reloadList();
}
