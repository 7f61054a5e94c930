/*
 * Tests two lists of people against a simulated server. The classmates grid lays users out four to
 * a row in StudentCell slots and opens a user's home page on a touch. The own check-in record has
 * course rows that fetch their lessons on the first touch and open to show each lesson's date and
 * status. Each fixture's open() scripts the list reply, shows the board on its own stack, waits
 * for the single request and lays the window out. Later tests stall replies, drop connections or
 * scroll tables to force row views to be reused.
 */
#include "campus/CampusHarness.h"

#include "campus/MyCheckinBoard.h"
#include "campus/MyCheckinCell.h"
#include "campus/StudentCell.h"
#include "campus/StudentHomePageBoard.h"
#include "campus/StudentListBoard.h"
#include "core/shell/MainBoard.h"
#include "core/shell/MainInterface.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/render/Snapshot.h"

#include <set>

using namespace platform;

namespace {

// Without a name, a classmate is called 同学 followed by the id, so id 145 becomes 同学145; the reuse
// test relies on this to predict a label.
Value classmate(int id, bool isFriend, const std::string& name = "")
{
    return Value::dict({{"id", id},
                        {"nickName", name.empty() ? "同学" + std::to_string(id) : name},
                        {"picUrl", ""},
                        {"friendStatus", isFriend ? 1 : 0}});
}

Value classmates(int count)
{
    Value list = Value::array();
    // Ids start at 100 and alternate between friend and stranger: the even indexes, ids 100, 102
    // and so on, are friends.
    for (int i = 0; i < count; ++i) list.append(classmate(100 + i, i % 2 == 0));
    return list;
}

// ---- the classmates grid ----

class ClassmatesTest : public CampusHarness {
protected:
    StudentListBoard& open(const Value& users, bool all = false)
    {
        // The reply is scripted before the board exists, so the request the board sends when it
        // appears already has an answer. The flag picks the all-users path or the lesson path.
        reply(all ? StudentListBoard::kAllPath : StudentListBoard::kLessonPath, envelope(0, users));
        board = make<StudentListBoard>();
        // id 88 and courseId "31" come back as the courseSchedId and courseId form fields of the
        // lesson request.
        board->setDictCourse(Value::dict({{"id", 88}, {"courseId", "31"}}));
        board->setIsSearchClassmate(all);
        stack = showScreen(board);
        EXPECT_TRUE(waitForRequestsTo(all ? StudentListBoard::kAllPath : StudentListBoard::kLessonPath, 1));
        Window::layoutAll();
        return *board;
    }
    StudentCell* row(int r) const
    {
        Window::layoutAll();
        // Lays the window out first so the table has built its row views; dynamic_cast gives null
        // when the row's view is not a StudentCell.
        return dynamic_cast<StudentCell*>(board->myTableView->cellForRow(IndexPath{0, r}));
    }
    // Which slots of a row show: '+' shown, '-' hidden.
    std::string shownSlots(int r) const
    {
        std::string out;
        // A row that holds one user gives "+---": only its first slot's button is visible.
        for (int k = 0; k < StudentCell::kSlots; ++k) out += row(r)->btn(k)->isHidden() ? '-' : '+';
        return out;
    }

    std::shared_ptr<StudentListBoard> board;
    BoardStack* stack = nullptr;
};

TEST_F(ClassmatesTest, TheFlagChoosesTheRequest)
{
    open(classmates(1));
    auto sent = requestsTo(StudentListBoard::kLessonPath);
    ASSERT_EQ(sent.size(), 1u);
    // The lesson request carries exactly these three form fields in this order, while the
    // all-users request below carries only id.
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"id", "courseId", "courseSchedId"}));
    EXPECT_EQ(formFieldOf(sent[0], "courseId"), "31");
    EXPECT_EQ(formFieldOf(sent[0], "courseSchedId"), "88");
    EXPECT_EQ(tipText(), "");
    EXPECT_NE(viewWithText("加好友"), nullptr);

    // Opening again replaces board and stack with a new screen that uses the all-users flag, so
    // the other path's log is checked.
    open(classmates(1), true);
    auto all = requestsTo(StudentListBoard::kAllPath);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(names(all[0]), (std::vector<std::string>{"id"}));
}

TEST_F(ClassmatesTest, UsersFillRowsOfFour)
{
    struct Case {
        int users;
        std::vector<std::string> rows;
    } cases[] = {{0, {}}, {1, {"+---"}}, {4, {"++++"}}, {5, {"++++", "+---"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users);
        open(classmates(c.users));
        ASSERT_EQ(board->numberOfRows(*board->myTableView, 0), static_cast<int>(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(shownSlots(static_cast<int>(r)), c.rows[r]);
    }
}

TEST_F(ClassmatesTest, AReusedRowShowsOnlyTheNewUsers)
{
    // Full rows of four and a last one of two: scrolled down a row at a time, the last row
    // takes a row view that showed four users.
    const int rows = 12;
    // Eleven full rows of four plus two users make 46 users and 12 rows, and only the last row is
    // short.
    open(classmates(4 * (rows - 1) + 2));
    TableView& table = *board->myTableView;
    std::set<TableViewCell*> shownBefore;
    StudentCell* last = nullptr;
    // Scrolls one row height at a time, collecting every row view shown, until row 11 has a view;
    // the assertion stops the loop if the table never reaches that row.
    for (double y = 0; !last; y += StudentListBoard::kRowHeight) {
        ASSERT_LT(y, rows * StudentListBoard::kRowHeight);
        for (TableViewCell* cell : table.visibleCells()) shownBefore.insert(cell);
        table.setContentOffset({0, y}, false);
        Window::layoutAll();
        last = dynamic_cast<StudentCell*>(table.cellForRow(IndexPath{0, rows - 1}));
    }
    // The last row's view must be one that already showed an earlier full row, so the checks below
    // test that reuse hides the slots it no longer needs.
    EXPECT_EQ(shownBefore.count(last), 1u);
    // The largest offset is the content height minus the bounds height; scrolling there keeps the
    // last row on screen while it is read.
    table.setContentOffset({0, table.contentSize().height - table.bounds().height}, false);
    Window::layoutAll();
    ASSERT_EQ(row(rows - 1), last);
    EXPECT_EQ(shownSlots(rows - 1), "++--");
    for (int k : {2, 3}) {
        EXPECT_TRUE(last->imgStatus(k)->isHidden());
        EXPECT_TRUE(last->name(k)->isHidden());
        EXPECT_TRUE(last->avatar(k)->isHidden());
    }
    // Index 4 × 11 + 1 = 45 in the list gives id 145, the second user of the last row.
    const int secondId = 100 + 4 * (rows - 1) + 1;
    EXPECT_EQ(last->name(1)->text(), "同学" + std::to_string(secondId));
    // Tapping slot 1 must open this user's page, not the page of the user the reused view showed
    // before.
    tap(*last->btn(1));
    advance(1);
    auto* page = dynamic_cast<StudentHomePageBoard*>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dictUser()["id"].toInt(), secondId);
}

TEST_F(ClassmatesTest, MarksTellFriendsAndATouchOpensTheUserInTheirMode)
{
    open(Value::array({classmate(301, true), classmate(302, false)}));
    StudentCell* cells = row(0);
    // A friend's mark shows the added image and leaves touches to its slot. A stranger's mark
    // shows add1 and takes the touch itself.
    EXPECT_EQ(cells->imgStatus(0)->image()->name(), "added");
    EXPECT_FALSE(cells->imgStatus(0)->isUserInteractionEnabled());
    EXPECT_EQ(cells->imgStatus(1)->image()->name(), "add1");
    EXPECT_TRUE(cells->imgStatus(1)->isUserInteractionEnabled());

    // The mark of a stranger takes the touch and nothing opens.
    tap(*cells->imgStatus(1));
    advance(1);
    // Only the grid is on the stack, so the stranger's mark opened no home page.
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    struct Case {
        int slot;
        int mode;
    } cases[] = {{0, StudentHomePageBoard::kModeFriend}, {1, StudentHomePageBoard::kModeStranger}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // A touch on a friend's mark reaches the slot.
        tap(c.slot == 0 ? static_cast<View&>(*row(0)->imgStatus(0)) : static_cast<View&>(*row(0)->btn(1)));
        advance(1);
        auto* page = dynamic_cast<StudentHomePageBoard*>(stack->topViewController());
        ASSERT_NE(page, nullptr);
        // A friend opens in friend mode and a stranger in stranger mode.
        EXPECT_EQ(page->type(), c.mode);
        // The user's notes are not public: its alert would cover the grid.
        AlertView::dismissAll();
        // Returns to the grid before the next case, so that case's tap lands on the grid's row.
        stack->pop(false);
        advance(1);
    }
}

TEST_F(ClassmatesTest, AFailedListLeavesTheGridAsItWas)
{
    open(classmates(5));
    // The list is asked for once a screen, so a failure meets the empty grid of a new screen of
    // the same lesson, pushed over the first. The body that is no reply object still holds rows:
    // read as rows, it would fill the grid.
    struct Case {
        const char* name;
        // dropped closes the connection; otherwise the body is a bare JSON array of six classmates
        // instead of a reply object.
        bool dropped;
    } cases[] = {{"dropped", true}, {"no JSON object", false}};
    std::vector<std::shared_ptr<StudentListBoard>> failed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dropped)
            dropConnection(StudentListBoard::kLessonPath);
        else
            replyText(StudentListBoard::kLessonPath, JsonCodec::serialize(classmates(6)));
        const size_t before = requestsTo(StudentListBoard::kLessonPath).size();
        // The new board copies the first board's course so it asks on the same lesson path, while
        // the first board's five rows stay beneath it.
        auto again = make<StudentListBoard>();
        again->setDictCourse(board->dictCourse());
        stack->push(again, false);
        ASSERT_TRUE(waitForRequestsTo(StudentListBoard::kLessonPath, before + 1));
        // Both kinds of failure must show the same network alert, which is dismissed before the
        // next case.
        EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
        AlertView::dismissAll();
        advance(1);
        // Clearing the scripts keeps this case's dropped connection or array body from answering
        // the next request.
        sim().http().clearScripts();
        failed.push_back(again);
    }
    pumpFor();
    // Every screen that heard a failure shows the grid it had: none.
    Window::layoutAll();
    for (const auto& screen : failed) {
        // Zero rows, even after the array body that held six records.
        EXPECT_EQ(screen->myTableView->numberOfRows(0), 0);
        EXPECT_TRUE(screen->myTableView->visibleCells().empty());
    }
}

TEST_F(ClassmatesTest, ALongNameIsAsWideAsItsTextAndCentredOnItsSlot)
{
    const std::string name = "欧阳明月同学的名字很长很长";
    open(Value::array({classmate(1, false), classmate(2, false, name)}));
    SignalLabel* label = row(0)->name(1);
    // Measures the name in the label's font with no width limit at height 16; the label is
    // expected to get exactly this width.
    const double width = TextMeasurer::textSize(name, label->font(), {TextMeasurer::kNoLimit, 16}).width;
    EXPECT_GT(width, StudentCell::kSlotWidth);
    EXPECT_DOUBLE_EQ(label->frame().width, width);
    // The label's centre lies at 1.5 slot widths, the middle of slot 1, so a name wider than its
    // slot spills equally on both sides.
    EXPECT_DOUBLE_EQ(label->frame().x + width / 2, StudentCell::kSlotWidth * 1.5);
}

// The slot's pictures draw no lines: beside a short name the slot shows its own plain colour.
TEST_F(ClassmatesTest, NothingIsDrawnAcrossOrBesideAName)
{
    open(Value::array({classmate(1, false, "王芳")}));
    StudentCell& cell = *row(0);
    const SignalLabel& name = *cell.name(0);
    const View& slot = *cell.btn(0);
    ASSERT_LT(name.frame().width, 40);
    const Snapshot picture = Snapshot::ofScreen();
    // The colour at point (4, 76) of the slot is taken as the slot's plain background.
    const Color plain = picture.pixelAt(slot.convertToScreen({4, 76}));
    int marked = 0;
    // Walks the label's height in half-point steps across the slot, 8 points in from each edge,
    // and skips the label plus one point on each side. Any other pixel that differs from the plain
    // colour is counted.
    for (double y = name.frame().y; y < name.frame().maxY(); y += 0.5)
        for (double x = 8; x < StudentCell::kSlotWidth - 8; x += 0.5) {
            if (x >= name.frame().x - 1 && x <= name.frame().maxX() + 1) continue;
            marked += picture.pixelAt(slot.convertToScreen({x, y})) != plain;
        }
    EXPECT_EQ(marked, 0);
}

// ---- the own check-in record ----

Value courseRow(int id, int missed = 0)
{
    // A course whose begin and end dates appear on its row as a range of months; missed sets
    // myNoSignNum, the count of missed check-ins.
    return Value::dict({{"id", id},
                        {"courseName", "课程" + std::to_string(id)},
                        {"teacherName", "张老师"},
                        {"classroomName", "A101"},
                        {"beginDate", "20140901"},
                        {"endDate", "20141231"},
                        {"myNoSignNum", missed}});
}

Value lessons(int count)
{
    Value list = Value::array();
    // teachTime cycles through day numbers 10 to 29 of one month, except index 6, which gets a
    // different month so its day label can be told apart. Every third lesson, starting at index 0,
    // has signStatus 0.
    for (int i = 0; i < count; ++i)
        list.append(Value::dict({{"teachTime", i == 6 ? std::string("20141103") : "201409" + std::to_string(10 + i % 20)},
                                 {"signStatus", i % 3 == 0 ? 0 : 1}}));
    return list;
}

TEST(MyCheckinDatesTest, ShortOrMissingDatesShowTheCharactersThereAre)
{
    struct Case {
        const char* text;
        const char* month;
        const char* day;
    } cases[] = {{"20141103", "2014.11", "11.03"},
                 {"201411", "2014.11", "11."},
                 {"20141", "2014.1", "1."},
                 {"2014", "2014.", "."},
                 {"", ".", "."}};
    // getTime puts a dot after the first four characters and keeps the next two. monthDay puts a
    // dot between characters 4–5 and 6–7. Shorter text just leaves the missing parts empty, so
    // empty text gives a lone dot for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MyCheckinCell::getTime(c.text), c.month);
        EXPECT_EQ(MyCheckinCell::monthDay(c.text), c.day);
    }
}

class MyCheckinTest : public CampusHarness {
protected:
    MyCheckinBoard& open(const Value& courses)
    {
        // The loading tip must be up as soon as the board shows, before the scripted course list
        // is handled.
        reply(MyCheckinBoard::kCoursesPath, envelope(0, courses));
        board = make<MyCheckinBoard>();
        stack = showScreen(board);
        EXPECT_EQ(tipText(), "正在加载");
        EXPECT_TRUE(waitForRequestsTo(MyCheckinBoard::kCoursesPath, 1));
        Window::layoutAll();
        return *board;
    }
    MyCheckinCell* row(int r) const
    {
        Window::layoutAll();
        return dynamic_cast<MyCheckinCell*>(board->myTableView->cellForRow(IndexPath{0, r}));
    }
    double height(int r) const { return board->heightForRow(*board->myTableView, IndexPath{0, r}).value(); }
    // Touches a row and, when a lesson list goes out, waits for its reply.
    void touch(int r, size_t expectedRequests)
    {
        board->didSelectRow(*board->myTableView, IndexPath{0, r});
        // The expected count is cumulative over the whole test, so the test's third lesson request
        // waits for 3.
        ASSERT_TRUE(waitForRequestsTo(MyCheckinBoard::kSignPath, expectedRequests));
    }
    size_t visibleDates(MyCheckinCell& cell) const
    {
        size_t n = 0;
        // Counts the visible date labels over all slots; a slot with no date label counts as none.
        for (size_t i = 0; i < cell.slotCount(); ++i)
            if (cell.date(i) && !cell.date(i)->isHidden()) ++n;
        return n;
    }

    std::shared_ptr<MyCheckinBoard> board;
    BoardStack* stack = nullptr;
};

TEST_F(MyCheckinTest, ACourseRowShowsItsMonthsAndMissedCount)
{
    open(Value::array({courseRow(31, 0), courseRow(32, 3)}));
    EXPECT_NE(viewWithText("我的签到"), nullptr);
    EXPECT_EQ(names(requestsTo(MyCheckinBoard::kCoursesPath)[0]), (std::vector<std::string>{"id"}));
    MyCheckinCell* first = row(0);
    EXPECT_EQ(first->time()->text(), "2014.09-2014.12");
    EXPECT_EQ(first->countUncheck()->text(), "0");
    EXPECT_EQ(first->countUncheck()->textColor(), Color::black());
    EXPECT_EQ(row(1)->countUncheck()->text(), "3");
    // A missed count of 0 is shown in black and any larger count in red.
    EXPECT_EQ(row(1)->countUncheck()->textColor(), Color::rgb(255, 0, 0));
    EXPECT_NE(findText("未签到      次"), nullptr);
    // A closed row is 48 high, with its check-in view hidden.
    EXPECT_DOUBLE_EQ(height(0), 48);
    EXPECT_TRUE(first->viewCheckin()->isHidden());
}

TEST_F(MyCheckinTest, SevenLessonsOpenIntoTwoLinesAndAreFetchedOnce)
{
    open(Value::array({courseRow(31)}));
    reply(MyCheckinBoard::kSignPath, envelope(0, lessons(7)));
    touch(0, 1);
    EXPECT_EQ(formFieldOf(requestsTo(MyCheckinBoard::kSignPath)[0], "courseId"), "31");
    // An open row is 58 high plus 45 for each line of up to five lessons. Seven lessons need two
    // lines, so the row is 58 + 90 = 148 and the view is 90 high.
    EXPECT_DOUBLE_EQ(height(0), 148);
    MyCheckinCell* cell = row(0);
    EXPECT_DOUBLE_EQ(cell->viewCheckin()->frame().height, 90);
    EXPECT_EQ(visibleDates(*cell), 7u);
    EXPECT_EQ(cell->date(6)->text(), "11.03");
    // Lesson 4, the last of line one, sits at y 48. Lesson 5 starts line two at x 10 and y 93, 45
    // lower.
    EXPECT_DOUBLE_EQ(cell->date(4)->frame().y, 48);
    EXPECT_DOUBLE_EQ(cell->date(5)->frame().x, 10);
    EXPECT_DOUBLE_EQ(cell->date(5)->frame().y, 93);
    // Lesson 0 has signStatus 0 and shows my_unchecked; lesson 1 has 1 and shows my_checked.
    EXPECT_EQ(cell->imgStatus(0)->image()->name(), "my_unchecked");
    EXPECT_EQ(cell->imgStatus(1)->image()->name(), "my_checked");

    // A second touch closes the row and a third reopens it from the lessons already held, so the
    // request count stays at one.
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    EXPECT_DOUBLE_EQ(height(0), 48);
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    EXPECT_DOUBLE_EQ(height(0), 148);
    pumpFor();
    EXPECT_EQ(requestsTo(MyCheckinBoard::kSignPath).size(), 1u);
}

TEST_F(MyCheckinTest, NoLessonsKeepTheRowClosedAndTheNextTouchAsksAgain)
{
    open(Value::array({courseRow(31), courseRow(32)}));
    // A non-zero code with no result shows the no-record tip. A 0 reply with no result also keeps
    // the row at 48, but an empty list opens it to 58 with a check-in view of zero height.
    reply(MyCheckinBoard::kSignPath, envelope(2));
    touch(0, 1);
    EXPECT_EQ(tipText(), "暂无签到信息");
    EXPECT_DOUBLE_EQ(height(0), 48);
    reply(MyCheckinBoard::kSignPath, envelope(0));
    touch(0, 2);
    EXPECT_DOUBLE_EQ(height(0), 48);
    reply(MyCheckinBoard::kSignPath, envelope(0, Value::array()));
    touch(0, 3);
    EXPECT_DOUBLE_EQ(height(0), 58);
    EXPECT_DOUBLE_EQ(row(0)->viewCheckin()->frame().height, 0);
}

TEST_F(MyCheckinTest, AReplyOpensTheCourseItsRequestNamed)
{
    open(Value::array({courseRow(31), courseRow(32)}));
    // Course 31's reply is held while course 32 is answered at once, so the replies arrive out of
    // order. Each list must still land in the course its request named, three and eight lessons.
    stallReply(MyCheckinBoard::kSignPath, envelope(0, lessons(3)));
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    // Waits until the first request is actually held, so the second touch comes after it.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    reply(MyCheckinBoard::kSignPath, envelope(0, lessons(8)));
    touch(1, 2);
    releaseAndWait(MyCheckinBoard::kSignPath, 2);
    EXPECT_EQ(board->arrayCourse().at(size_t{0})["sign"].count(), 3u);
    EXPECT_EQ(board->arrayCourse().at(size_t{1})["sign"].count(), 8u);
}

TEST_F(MyCheckinTest, ATouchWhileTheLessonsAreOnTheirWayAsksNothingMore)
{
    open(Value::array({courseRow(31), courseRow(32)}));
    stallReply(MyCheckinBoard::kSignPath, envelope(0, lessons(3)));
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // A second touch on row 0 while its request is held must send nothing. Once released, the row
    // opens with three lessons, one line: 58 + 45.
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    pumpFor();
    EXPECT_EQ(requestsTo(MyCheckinBoard::kSignPath).size(), 1u);
    releaseAndWait(MyCheckinBoard::kSignPath, 1);
    EXPECT_DOUBLE_EQ(height(0), 58 + 45);
    // The reply frees the row: a failed list is asked for again.
    board->didSelectRow(*board->myTableView, IndexPath{0, 0});
    dropConnection(MyCheckinBoard::kSignPath);
    touch(1, 2);
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    AlertView::dismissAll();
    sim().http().clearScripts();
    reply(MyCheckinBoard::kSignPath, envelope(0, lessons(2)));
    touch(1, 3);
    EXPECT_DOUBLE_EQ(height(1), 58 + 45);
}

TEST_F(MyCheckinTest, ACourseListThatIsNoJsonObjectIsAFailedRequest)
{
    // An HTML body for the course list counts as a failure: the network alert shows, the loading
    // tip is gone and there are no rows.
    replyText(MyCheckinBoard::kCoursesPath, "<html>busy</html>");
    board = make<MyCheckinBoard>();
    stack = showScreen(board);
    ASSERT_TRUE(waitForRequestsTo(MyCheckinBoard::kCoursesPath, 1));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(board->myTableView->numberOfRows(0), 0);
}

TEST_F(MyCheckinTest, AReusedCellKeepsNothingOfTheEarlierCourseAndManyLessonsAllShow)
{
    Value courses = Value::array();
    // Thirty courses are more than fit on screen, so scrolling forces row views to be reused.
    for (int i = 0; i < 30; ++i) courses.append(courseRow(i));
    open(courses);
    // 250 lessons make 50 lines of five, so the row is 58 + 45 × 50 = 2308 high.
    reply(MyCheckinBoard::kSignPath, envelope(0, lessons(250)));
    touch(0, 1);
    MyCheckinCell* cell = row(0);
    EXPECT_EQ(visibleDates(*cell), 250u);
    EXPECT_DOUBLE_EQ(height(0), 58 + 45 * 50);
    // The open course scrolled away, then on a closed row at a time until its row view comes
    // back for a closed course.
    TableView& table = *board->myTableView;
    const double openHeight = height(0);
    bool reused = false;
    // Starts just past the open row and scrolls one closed row height at a time until the open
    // row's view is shown again for another course; the assertion bounds the loop by the 29 closed
    // rows.
    for (double y = openHeight; !reused; y += 48) {
        ASSERT_LT(y, openHeight + 48 * 29);
        table.setContentOffset({0, y}, false);
        Window::layoutAll();
        for (TableViewCell* shown : table.visibleCells()) reused = reused || shown == cell;
    }
    // The reused view now shows a closed course, so it must hide every date, line and status mark
    // it had for the 250 lessons.
    EXPECT_EQ(visibleDates(*cell), 0u);
    EXPECT_TRUE(cell->viewCheckin()->isHidden());
    for (size_t i = 0; i < cell->slotCount(); ++i) {
        // A slot may have no line or status image, so only the ones that exist are checked.
        if (cell->line(i)) {
            EXPECT_TRUE(cell->line(i)->isHidden());
        }
        if (cell->imgStatus(i)) {
            EXPECT_TRUE(cell->imgStatus(i)->isHidden());
        }
    }
}

TEST_F(MyCheckinTest, TheMenuSignalsOpenTheirScreensOnTheMainStack)
{
    // Registers the screens so the menu signals can create them.
    MainInterface::registerScreens();
    BoardStack* main = showScreen(MainBoard::sharedInstance());
    // MY_CHECKIN pushes the check-in board. MY_NOTE pushes the home page in own mode for the user
    // whose id is 7.
    MainBoard::sharedInstance()->sendUISignal(BaseBoard::MY_CHECKIN());
    advance(1);
    EXPECT_NE(dynamic_cast<MyCheckinBoard*>(main->topViewController()), nullptr);
    main->popToFirst(false);
    MainBoard::sharedInstance()->sendUISignal(BaseBoard::MY_NOTE());
    advance(1);
    auto* own = dynamic_cast<StudentHomePageBoard*>(main->topViewController());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->type(), StudentHomePageBoard::kModeOwn);
    EXPECT_EQ(own->dictUser()["id"].toText(), "7");
}

}  // namespace
