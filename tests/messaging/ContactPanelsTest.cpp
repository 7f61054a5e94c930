/*
 * Tests the user centre's contact panels as the whole app runs, signed in as a teacher or a
 * student. Each test scripts the list services with reply() before start() opens tab 4, then asks
 * for a panel through friends() or colleagues(). Those helpers send the panel's signal and wait
 * for one more request to that role's list path, so a later call fetches anew. The tests check
 * letter grouping, deletes and their stalled replies, search, and the pages a row opens. They also
 * check the marks a contact cell shows for each role, search mode and friendship.
 */
#include "messaging/MessagingHarness.h"

#include "campus/StudentHomePageBoard.h"
#include "campus/StudentListBoard.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "messaging/ContactUserCell.h"
#include "messaging/FriendContactCell.h"
#include "messaging/SchoolTeacherViewController.h"
#include "messaging/SearchUserBoard.h"
#include "messaging/StudentListView.h"
#include "messaging/TeacherListView.h"
#include "messaging/MessageView.h"
#include "messaging/UserCenterBoard.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "timetable/CurriculumBoard.h"

#include <string>
#include <vector>

using namespace platform;
using namespace messaging_test;

namespace {

// The list paths come in teacher and student pairs: which one a panel calls depends on the
// signed-in role, not on the panel.
constexpr const char* kTeacherStudents = "app/friend/teacher_get_stu_friend_list.action";
constexpr const char* kStudentFriends = "app/friend/stu_get_stu_friend_list.action";
constexpr const char* kTeacherColleagues = "app/friend/teacher_get_teacher_friend_list.action";
constexpr const char* kStudentTeachers = "app/friend/stu_get_teacher_friend_list.action";
constexpr const char* kDelete = "app/friend/del_friend.action";

// A row as the list services return it; a null letter leaves out indexChar, and such a row is
// filed under "#" (user 4 in the grouping test).
Value friendRow(int id, const char* letter, int friendStatus = 1)
{
    Value row = Value::dict({{"id", id}, {"nickName", "用户" + std::to_string(id)}, {"picUrl", ""},
                             {"friendStatus", friendStatus}});
    if (letter) row.set("indexChar", letter);
    return row;
}

// The ids of one section's "array", in the order the panel keeps them.
std::vector<int> contactIdsOf(const Value& rows)
{
    std::vector<int> ids;
    for (const Value& row : rows.elements()) ids.push_back(static_cast<int>(row["id"].toInt()));
    return ids;
}

}  // namespace

// The whole application, on the user centre.
class ContactPanelsTest : public AppHarness {
protected:
    // The role must be set before startApp; ASSERT_NE here only leaves this helper, so callers go
    // on with centre_ null if the tab did not open a UserCenterBoard.
    void start(bool teacher)
    {
        signIn(teacher);
        startApp();
        tap(*MainBoard::sharedInstance()->tabbar()->element("#btn_tab4"));
        advance(1);
        centre_ = dynamic_cast<UserCenterBoard*>(TabRouter::shared().current());
        ASSERT_NE(centre_, nullptr);
    }
    // Counting first makes the wait need a new request even when the panel already exists; a
    // failed wait is reported but the panel is still returned, cast unchecked.
    StudentListView& friends(const std::string& path)
    {
        size_t before = requestsTo(path).size();
        centre_->sendUISignal(UserCenterBoard::MY_STUDENT());
        EXPECT_TRUE(waitForRequestsTo(path, before + 1)) << path;
        return *dynamic_cast<StudentListView*>(centre_->viewStudent());
    }
    TeacherListView& colleagues(const std::string& path)
    {
        size_t before = requestsTo(path).size();
        centre_->sendUISignal(UserCenterBoard::MY_TEACHER());
        EXPECT_TRUE(waitForRequestsTo(path, before + 1)) << path;
        return *dynamic_cast<TeacherListView*>(centre_->viewTeacher());
    }
    BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }
    // Waits out the push animation so the new board is already on top of the main stack.
    ViewController* pushed()
    {
        advance(BoardStack::kPushDuration);
        return mainStack().topViewController();
    }
    // One indexChar per section, in section order.
    std::vector<std::string> letters(StudentListView& panel)
    {
        std::vector<std::string> out;
        for (const Value& s : panel.arrayStudent().elements()) out.push_back(s["indexChar"].toText());
        return out;
    }
    // Drives the table's swipe-to-delete commit directly.
    void deleteRow(StudentListView& panel, IndexPath path) { panel.commitDeleteRow(*panel.tableView(), path); }
    void checkSearch(ContactListView& panel, const char* placeholder, const char* path, bool teachers);

    // Null until start() finds the user centre.
    UserCenterBoard* centre_ = nullptr;
};

// The three panels lie in one place whenever they are made: from screen y 64 + 50 = 114 down
// to the tab bar at 568 − 50 = 518.
TEST_F(ContactPanelsTest, EveryPanelEndsAtTheTabBar)
{
    start(true);
    friends(kTeacherStudents);
    colleagues(kTeacherColleagues);
    // Lays out the panels friends() and colleagues() made before their frames are read.
    Window::layoutAll();
    for (View* panel : {static_cast<View*>(centre_->viewMessage()), static_cast<View*>(centre_->viewStudent()),
                        static_cast<View*>(centre_->viewTeacher())}) {
        ASSERT_NE(panel, nullptr);
        SCOPED_TRACE(panel->info().name());
        // Frames are in the centre's view: y 50, and height 404 = 518 − 114.
        EXPECT_EQ(panel->frame(), (Rect{0, 50, 320, 404}));
        EXPECT_EQ(panel->convertToScreen({0, 0}).y, 114);
        EXPECT_EQ(panel->convertToScreen({0, panel->frame().height}).y, 518);
    }
}

TEST_F(ContactPanelsTest, FriendsAreFiledUnderTheServersLettersInReplyOrder)
{
    // Rows B, A, B and one with no letter: sections come out "#", A, B, with B holding 1 then 3 in
    // reply order.
    reply(kTeacherStudents, ok(Value::array({friendRow(1, "B"), friendRow(2, "A"), friendRow(3, "B"), friendRow(4, nullptr)})));
    start(true);
    StudentListView& panel = friends(kTeacherStudents);
    EXPECT_EQ(letters(panel), (std::vector<std::string>{"#", "A", "B"}));
    EXPECT_EQ(contactIdsOf(panel.arrayStudent().at(1)["array"]), (std::vector<int>{2}));
    EXPECT_EQ(contactIdsOf(panel.arrayStudent().at(2)["array"]), (std::vector<int>{1, 3}));
    TableView& table = *panel.tableView();
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(panel.sectionIndexTitles(table), (std::vector<std::string>{"#", "A", "B"}));
    // Section headers are 20 high and rows 50; the teacher's table header is 55, the student's
    // 110.
    EXPECT_DOUBLE_EQ(table.rectForHeader(1).height, 20);
    EXPECT_DOUBLE_EQ(table.rectForRow({2, 1}).height, 50);
    EXPECT_EQ(table.tableHeaderView()->height(), 55);

    // `STATUS` 2 keeps the rows; an empty result empties the list.
    reply(kTeacherStudents, status(2));
    // Switches to the conversation panel first so the next MY_STUDENT fetches the list again.
    centre_->sendUISignal(UserCenterBoard::MESSAGE());
    friends(kTeacherStudents);
    EXPECT_EQ(letters(panel).size(), 3u);
    reply(kTeacherStudents, ok(Value::array()));
    centre_->sendUISignal(UserCenterBoard::MESSAGE());
    friends(kTeacherStudents);
    EXPECT_EQ(table.numberOfSections(), 0);
}

TEST_F(ContactPanelsTest, DeletingALettersOnlyFriendDropsItsSection)
{
    // Sections are A [2] and B [1, 3], so row {0, 0} is user 2, the only one under A.
    reply(kTeacherStudents, ok(Value::array({friendRow(1, "B"), friendRow(2, "A"), friendRow(3, "B")})));
    start(true);
    StudentListView& panel = friends(kTeacherStudents);
    deleteRow(panel, {0, 0});
    ASSERT_TRUE(waitForRequestsTo(kDelete, 1));
    EXPECT_EQ(requestsTo(kDelete)[0].fieldNames(), (std::vector<std::string>{"id", "delUserId"}));
    EXPECT_EQ(requestsTo(kDelete)[0].field("delUserId"), "2");
    EXPECT_EQ(alertMessage(), "删除成功");
    pressAlertButton("确定");
    EXPECT_EQ(letters(panel), (std::vector<std::string>{"B"}));
    EXPECT_EQ(panel.sectionIndexTitles(*panel.tableView()), (std::vector<std::string>{"B"}));
    // One of several keeps the section; a refused delete keeps the row.
    reply(kDelete, status(1, "不行"));
    deleteRow(panel, {0, 0});
    ASSERT_TRUE(waitForRequestsTo(kDelete, 2));
    EXPECT_EQ(shownAlert(), nullptr);
    deleteRow(panel, {0, 1});
    ASSERT_TRUE(waitForRequestsTo(kDelete, 3));
    EXPECT_EQ(contactIdsOf(panel.arrayStudent().at(0)["array"]), (std::vector<int>{1}));
}

TEST_F(ContactPanelsTest, EachDeleteReplyRemovesItsOwnFriendWhereverItNowStands)
{
    // Sections A [1, 2], B [3], C [4].
    Value rows = Value::array({friendRow(1, "A"), friendRow(2, "A"), friendRow(3, "B"), friendRow(4, "C")});
    reply(kTeacherStudents, ok(rows));
    start(true);
    StudentListView& panel = friends(kTeacherStudents);
    // Two deletes, answered in reverse order.
    sim().http().script(kDelete, schoolsim::SimScript::fixture().stallFirst());
    deleteRow(panel, {0, 0});
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kDelete) == 1; }));
    // User 3, now at {1, 0}, is answered at once and B goes, while user 1's reply is still held.
    deleteRow(panel, {1, 0});
    ASSERT_TRUE(waitForRequestsTo(kDelete, 2));
    EXPECT_EQ(letters(panel), (std::vector<std::string>{"A", "C"}));
    sim().http().releaseStalls();
    // The released reply removes user 1 by id, leaving A [2].
    ASSERT_TRUE(pumpUntil([&] { return panel.arrayStudent().at(0)["array"].count() == 1; }));
    EXPECT_EQ(contactIdsOf(panel.arrayStudent().at(0)["array"]), (std::vector<int>{2}));

    // A refresh before the reply moves the user: the reply still removes that user.
    sim().http().script(kDelete, schoolsim::SimScript::fixture().stallFirst());
    deleteRow(panel, {1, 0});   // user 4, under C
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kDelete) == 1; }));
    // The refresh moves user 4 from C to A beside 2 and adds 5 under D; the held reply must still
    // find 4 there.
    reply(kTeacherStudents, ok(Value::array({friendRow(4, "A"), friendRow(2, "A"), friendRow(5, "D")})));
    centre_->sendUISignal(UserCenterBoard::MESSAGE());
    friends(kTeacherStudents);
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return panel.arrayStudent().at(0)["array"].count() == 1; }));
    EXPECT_EQ(letters(panel), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(contactIdsOf(panel.arrayStudent().at(0)["array"]), (std::vector<int>{2}));
}

// A blank search only tips; a word is searched as typed, on the kind of the panel.
void ContactPanelsTest::checkSearch(ContactListView& panel, const char* placeholder, const char* path, bool teachers)
{
    SCOPED_TRACE(placeholder);
    EXPECT_EQ(panel.searchField()->placeholder(), placeholder);
    // Spaces, an ideographic space and a tab count as blank: a tip shows and nothing is pushed.
    type(*panel.searchField(), " \u3000\t");
    tap(*panel.searchField()->rightView());
    EXPECT_EQ(tipText(), "请输入搜索关键字");
    EXPECT_EQ(mainStack().viewControllers().size(), 1u);
    // Lets two seconds pass before the real search.
    advance(2);
    size_t before = requestsTo(path).size();
    // The key keeps its spaces, both on the results board and in the keywords field.
    panel.searchField()->setText(" 王 ");
    tap(*panel.searchField()->rightView());
    auto* results = dynamic_cast<SearchUserBoard*>(pushed());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->strKey(), " 王 ");
    EXPECT_EQ(results->isSearchTeacher(), teachers);
    // The search field gives up the keyboard when the results open.
    EXPECT_FALSE(panel.searchField()->isFirstResponder());
    ASSERT_TRUE(waitForRequestsTo(path, before + 1));
    EXPECT_EQ(requestsTo(path).back().fieldNames(), (std::vector<std::string>{"id", "keywords"}));
    EXPECT_EQ(requestsTo(path).back().field("keywords"), " 王 ");
    EXPECT_EQ(results->searchField()->placeholder(), placeholder);
    mainStack().pop(false);
}

TEST_F(ContactPanelsTest, TeacherSearchesStudentsAndColleagues)
{
    start(true);
    // The teacher's colleague panel asks to add colleagues; its student panel searches students,
    // not teachers.
    EXPECT_EQ(colleagues(kTeacherColleagues).searchField()->placeholder(), "搜索添加同事");
    checkSearch(friends(kTeacherStudents), "搜索添加学生", kSearchStudents, false);
}

TEST_F(ContactPanelsTest, StudentSearchesFriendsAndTeachers)
{
    start(false);
    // The student's friend panel asks to add friends; its teacher panel searches teachers.
    EXPECT_EQ(friends(kStudentFriends).searchField()->placeholder(), "搜索添加好友");
    checkSearch(colleagues(kStudentTeachers), "搜索添加老师", kSearchTeachers, true);
}

TEST_F(ContactPanelsTest, RowsOpenTheirPagesInTheModeOfTheirFriendship)
{
    // friendStatus 0 on the student row still opens the home page as a friend (type 1).
    reply(kTeacherStudents, ok(Value::array({friendRow(1, "A", 0)})));
    // Colleagues with friendStatus 0, 1 and 2; the loop expects CurriculumBoard modes 3, 1 and 1.
    reply(kTeacherColleagues, ok(Value::array({friendRow(11, nullptr, 0), friendRow(12, nullptr, 1), friendRow(13, nullptr, 2)})));
    start(true);
    StudentListView& students = friends(kTeacherStudents);
    students.didSelectRow(*students.tableView(), {0, 0});
    auto* home = dynamic_cast<StudentHomePageBoard*>(pushed());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->type(), 1);   // a friend, always
    EXPECT_EQ(home->dictUser()["id"].toInt(), 1);
    mainStack().pop(false);
    // This friend keeps the notes private: the page said so in an alert that would cover the next taps.
    AlertView::dismissAll();

    TeacherListView& teachers = colleagues(kTeacherColleagues);
    struct Case {
        int row;
        int mode;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 1}}) {
        teachers.didSelectRow(*teachers.tableView(), {0, c.row});
        auto* course = dynamic_cast<CurriculumBoard*>(pushed());
        ASSERT_NE(course, nullptr);
        EXPECT_EQ(course->type(), c.mode) << c.row;
        mainStack().pop(false);
    }
    // The add-colleague button opens the school's teacher list.
    tap(*teachers.btnAddColleague());
    EXPECT_EQ(pushed()->className(), "SchoolTeacherViewController");
}

TEST_F(ContactPanelsTest, TheStudentRoleAddsClassmatesFromItsSecondHeaderRow)
{
    start(false);
    StudentListView& panel = friends(kStudentFriends);
    // The student table header has a second row, twice the teacher's 55.
    EXPECT_EQ(panel.tableView()->tableHeaderView()->height(), 110);
    // That row opens the student list in classmate-search mode.
    tapText("添加同学为好友");
    auto* classmates = dynamic_cast<StudentListBoard*>(pushed());
    ASSERT_NE(classmates, nullptr);
    EXPECT_TRUE(classmates->isSearchClassmate());
}

// Cells are built alone, with no panel; setTeacher switches the role for each case after one
// sign-in.
TEST_F(ContactPanelsTest, MarksFollowRoleSearchAndFriendship)
{
    signIn(true);
    struct Case {
        bool teacher;
        bool search;
        int friendStatus;
        const char* mark;   // "": hidden
    };
    // Hidden for a teacher's own list; in search 0 shows add1 and 1 added. A student's own list
    // shows add1 and added for 0 and 1; status 2 and 5 hide the mark.
    const Case cases[] = {
        {true, false, 0, ""},     {true, false, 1, ""},      {true, true, 0, "add1"},   {true, true, 1, "added"},
        {true, true, 2, ""},      {true, true, 5, ""},       {false, false, 0, "add1"}, {false, false, 1, "added"},
        {false, false, 2, ""},    {false, true, 5, ""},
    };
    for (const Case& c : cases) {
        LoginStore::setTeacher(c.teacher);
        auto cell = make<ContactUserCell>(CellStyle::Default, "cell");
        cell->setFrame({0, 0, 320, 50});
        // initSelf comes before the search flag and contact are set, and load draws from them.
        cell->initSelf();
        cell->setIsSearch(c.search);
        cell->setDictContact(friendRow(1, nullptr, c.friendStatus));
        cell->load();
        SCOPED_TRACE(std::to_string(c.teacher) + std::to_string(c.search) + std::to_string(c.friendStatus));
        EXPECT_EQ(cell->icon()->isHidden(), std::string(c.mark).empty());
        if (*c.mark) {
            EXPECT_EQ(cell->icon()->image()->name(), c.mark);
        }
        // The mark stays at x 270 in a 320-wide cell, hidden or not.
        EXPECT_DOUBLE_EQ(cell->icon()->frame().x, 270);
    }
}
