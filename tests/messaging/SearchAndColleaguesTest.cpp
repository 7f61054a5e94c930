/*
 * Drives the people-search board and the colleagues-by-school board against scripted server
 * replies, tapping rows, headers and the search field the way a user would. SearchUserBoardTest
 * opens a search with a first reply already queued, checks which page each result opens, and
 * checks what an empty, blank or late reply does to the list. SchoolTeacherTest builds the
 * colleagues board from the interface resource and follows each school header's arrow and row
 * count as it opens and closes. Replies are always queued with reply or a script before the action
 * that sends the request, and the count given to settle is the number of requests to that path the
 * test expects so far.
 */
#include "messaging/MessagingHarness.h"

#include "SimScript.h"

#include "campus/StudentHomePageBoard.h"
#include "campus/TeacherHomePageViewController.h"
#include "core/shell/MainInterface.h"
#include "messaging/SchoolTeacherViewController.h"
#include "messaging/SearchUserBoard.h"
#include "messaging/WorkMatePrototypes.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TableView.h"
#include "timetable/CurriculumBoard.h"

using namespace platform;
using namespace messaging_test;

namespace {

// The path the colleagues board requests; it is used both to queue replies and to count requests.
constexpr const char* kWorkMates = SchoolTeacherViewController::kPath;

// A search or colleague result; friendStatus decides both the page mode a tapped row opens and
// whether a colleague row shows its mark.
Value person(int id, int friendStatus)
{
    return Value::dict({{"id", id}, {"nickName", "王" + std::to_string(id)}, {"picUrl", ""}, {"friendStatus", friendStatus}});
}

// One entry of the colleagues reply: a school record plus its userList, which may be an empty
// array.
Value school(const char* name, Value mates)
{
    return Value::dict({{"school", Value::dict({{"schoolName", name}, {"picUrl", ""}})}, {"userList", mates}});
}

}  // namespace

class SearchUserBoardTest : public MessagingHarness {
protected:
    // The reply is queued before the board is made, because opening the board sends its first
    // search at once with the keyword set here.
    SearchUserBoard& openSearch(bool teachers, const Value& firstReply)
    {
        const char* path = teachers ? kSearchTeachers : kSearchStudents;
        reply(path, firstReply);
        board_ = make<SearchUserBoard>();
        board_->setStrKey("王");
        board_->setIsSearchTeacher(teachers);
        stack_ = open(board_).stack();
        // Waits for that first search, request one on the path, to be answered before the test
        // looks at the rows.
        settle(path, 1);
        return *board_;
    }
    // Selects a row of section 0 through the board's own delegate method, then waits out the push
    // animation so the new page is on top of the stack.
    ViewController* tapRow(int row)
    {
        board_->didSelectRow(*board_->myTableView, {0, row});
        advance(BoardStack::kPushDuration);
        return stack_->topViewController();
    }

    std::shared_ptr<SearchUserBoard> board_;
    BoardStack* stack_ = nullptr;
};

TEST_F(SearchUserBoardTest, ResultsOpenTheirPagesByKindAndFriendship)
{
    struct Case {
        bool teachers;
        const char* screen;
    };
    // Teacher results open a CurriculumBoard and student results open a StudentHomePageBoard; each
    // result is given a different friendStatus.
    for (const Case& c : {Case{true, "CurriculumBoard"}, Case{false, "StudentHomePageBoard"}}) {
        SCOPED_TRACE(c.screen);
        openSearch(c.teachers, ok(Value::array({person(1, 0), person(2, 1), person(3, 2)})));
        EXPECT_EQ(board_->searchField()->text(), "王");
        // The table starts right below the search strip and has no header view.
        EXPECT_EQ(board_->myTableView->frame().y, SearchUserBoard::kStripHeight);
        EXPECT_EQ(board_->myTableView->tableHeaderView(), nullptr);
        const int modes[] = {3, 1, 1};   // `friendStatus` 2 has no mark, yet reads as a friend
        for (int row = 0; row < 3; ++row) {
            ViewController* page = tapRow(row);
            ASSERT_EQ(page->className(), c.screen);
            auto* course = dynamic_cast<CurriculumBoard*>(page);
            auto* home = dynamic_cast<StudentHomePageBoard*>(page);
            EXPECT_EQ(course ? course->type() : home->type(), modes[row]) << row;
            // Popping without animation brings the search board back on top for the next row.
            stack_->pop(false);
        }
    }
}

TEST_F(SearchUserBoardTest, NoResultsTipAndEmptyTheListAndAnEditedKeywordIsSearched)
{
    openSearch(false, ok(Value::array({person(1, 0), person(2, 1)})));
    EXPECT_EQ(board_->arrayUser().count(), 2u);
    // The second search is answered with status 2, which the board shows as no results.
    reply(kSearchStudents, status(2));
    board_->searchField()->setText("赵");
    // Tapping the field's right view runs the search with the edited text, so both the request's
    // keywords field and strKey become the new keyword.
    tap(*board_->searchField()->rightView());
    settle(kSearchStudents, 2);
    EXPECT_EQ(requestsTo(kSearchStudents)[1].field("keywords"), "赵");
    EXPECT_EQ(board_->strKey(), "赵");
    EXPECT_EQ(tipText(), "暂无搜索结果");
    EXPECT_EQ(board_->myTableView->numberOfRows(0), 0);
    advance(2);
    // An ideographic space plus an ASCII space counts as blank, so the board shows the
    // enter-a-keyword tip instead of searching.
    board_->searchField()->setText("\u3000 ");
    tap(*board_->searchField()->rightView());
    EXPECT_EQ(tipText(), "请输入搜索关键字");
    // Pumping for a while shows that the blank keyword really sent nothing: there are still only
    // two requests.
    pumpFor(50);
    EXPECT_EQ(requestsTo(kSearchStudents).size(), 2u);
}

TEST_F(SearchUserBoardTest, ALateReplyForAnEarlierKeywordChangesNothing)
{
    openSearch(false, ok(Value::array({person(1, 0)})));
    // The next student search is held back by the script; when it is finally released it answers
    // with person 3.
    sim().http().script(kSearchStudents,
                        schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                                                            JsonCodec::serialize(ok(Value::array({person(3, 0)})))))
                            .stallFirst());
    board_->searchField()->setText("赵");
    tap(*board_->searchField()->rightView());
    // The search for the first new keyword is request index 1, and it is now held.
    ASSERT_TRUE(held(kSearchStudents, 1));
    reply(kSearchStudents, ok(Value::array({person(4, 0), person(5, 1)})));
    board_->searchField()->setText("李");
    tap(*board_->searchField()->rightView());
    // The search for the second keyword goes through as request three, and its two results fill
    // the list.
    settle(kSearchStudents, 3);
    ASSERT_EQ(board_->arrayUser().count(), 2u);

    // Only now does the held reply for the earlier keyword arrive, after the later keyword's
    // results are already shown.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
    EXPECT_EQ(board_->strKey(), "李");
    ASSERT_EQ(board_->arrayUser().count(), 2u);
    // Id 4 is from the later reply, not 3 from the late one, so the stale reply was dropped rather
    // than applied.
    EXPECT_EQ(board_->arrayUser().at(0)["id"].toInt(), 4);
    EXPECT_EQ(board_->myTableView->numberOfRows(0), 2);
}

class SchoolTeacherTest : public MessagingHarness {
protected:
    void SetUp() override
    {
        MessagingHarness::SetUp();
        // Screens are registered before any test instantiates the colleagues board by name from
        // the interface resource.
        MainInterface::registerScreens();
    }
    SchoolTeacherViewController& openSchools(const Value& schools)
    {
        reply(kWorkMates, ok(schools));
        auto board = InterfaceResource::main().instantiate<SchoolTeacherViewController>("SchoolTeacherViewController");
        EXPECT_NE(board, nullptr);
        board_ = board;
        stack_ = open(board).stack();
        settle(kWorkMates, 1);
        return *board;
    }
    // Asks the table's delegate for the section header and reads the image name of its mark view;
    // it gives "" when there is no such view or no image.
    std::string arrowOf(int section)
    {
        auto header = board_->myTableView->tableDelegate()->viewForHeader(*board_->myTableView, section);
        auto* arrow = dynamic_cast<ImageView*>(header->viewWithTag(WorkMatePrototypes::kMarkTag));
        return arrow && arrow->image() ? arrow->image()->name() : "";
    }

    std::shared_ptr<SchoolTeacherViewController> board_;
    BoardStack* stack_ = nullptr;
};

TEST_F(SchoolTeacherTest, HeadersOpenAndCloseTheirSchools)
{
    // The first school has two colleagues, one with friendStatus 0 and one with friendStatus 1;
    // the second school has none.
    openSchools(Value::array({school("一中", Value::array({person(1, 0), person(2, 1)})), school("二中", Value::array())}));
    TableView& table = *board_->myTableView;
    EXPECT_EQ(table.numberOfSections(), 2);
    // Schools start closed: a closed school has zero rows and a down arrow.
    EXPECT_EQ(table.numberOfRows(0), 0);
    EXPECT_EQ(arrowOf(0), "arrow_down");
    EXPECT_DOUBLE_EQ(table.rectForHeader(0).height, 60);
    Window::layoutAll();
    // Tapping the header by its school name opens that school, and the same EXPAND signal sent
    // directly later on closes it.
    tapText("一中");   // the header
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_EQ(arrowOf(0), "arrow_up");
    EXPECT_DOUBLE_EQ(table.rectForRow({0, 1}).height, 60);
    // A colleague already has no mark.
    Window::layoutAll();
    EXPECT_FALSE(table.cellForRow({0, 0})->viewWithTag(WorkMatePrototypes::kMarkTag)->isHidden());
    EXPECT_TRUE(table.cellForRow({0, 1})->viewWithTag(WorkMatePrototypes::kMarkTag)->isHidden());
    // Sending EXPAND with the school's own record toggles that school, so here it closes again.
    board_->sendUISignal(SchoolTeacherViewController::EXPAND(), board_->arraySchool().at(0));
    EXPECT_EQ(table.numberOfRows(0), 0);
    EXPECT_EQ(arrowOf(0), "arrow_down");
    // An empty school still turns its arrow.
    board_->sendUISignal(SchoolTeacherViewController::EXPAND(), board_->arraySchool().at(1));
    EXPECT_EQ(table.numberOfRows(1), 0);
    EXPECT_EQ(arrowOf(1), "arrow_up");
}

TEST_F(SchoolTeacherTest, ATeacherOpensAndComingBackShowsEverySchoolClosedAgain)
{
    Value schools = Value::array({school("一中", Value::array({person(1, 0)}))});
    openSchools(schools);
    board_->sendUISignal(SchoolTeacherViewController::EXPAND(), board_->arraySchool().at(0));
    board_->myTableView->tableDelegate()->didSelectRow(*board_->myTableView, {0, 0});
    advance(BoardStack::kPushDuration);
    auto* page = dynamic_cast<TeacherHomePageViewController*>(stack_->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dictTeacher()["id"].toInt(), 1);
    // The board asks for the colleagues again each time it appears, so the reply is queued before
    // the pop that brings it back.
    reply(kWorkMates, ok(Value::array({school("一中", Value::array({person(1, 0)}))})));
    stack_->pop(false);
    settle(kWorkMates, 2);   // a request at each appearance
    // The fresh reply rebuilds the schools, so the school that was open before the push shows up
    // closed.
    EXPECT_EQ(board_->myTableView->numberOfRows(0), 0);
    EXPECT_EQ(arrowOf(0), "arrow_down");
}
