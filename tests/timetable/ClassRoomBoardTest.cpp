/*
 * Tests ClassRoomBoard, the timetable tab: a strip of five day columns with arrows, a paging
 * container and a day view of lesson blocks. start signs in and answers the two opening requests.
 * Each test then scripts the next reply to the role's day path, with nextReply or answerNext,
 * before it acts, because each choice of day sends one request that carries the user id and a
 * dateStr. Helpers read the strip's labels, the marked column and the lessons shown. The tests
 * check which taps, page reports, notices and returns to the screen ask again, how replies change
 * the day depending on their status, a failure or a late arrival, and that blocks open their
 * screens.
 */
#include "support/AppHarness.h"
#include "timetable/TimetableTestSupport.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UserInput.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "campus/CheckinBoard.h"
#include "campus/ClassRoomMapBoard.h"
#include "platform/ui/PageControl.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/PublishMediaBoard.h"
#include "timetable/ClassRoomBoard.h"
#include "timetable/ScheduleView.h"

using namespace platform;
using namespace timetable_test;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Teachers ask on this path and students on kStudentPath; path_ follows the role chosen in start.
constexpr const char* kTeacherPath = "app/course/get_teacher_course_sched.action";
constexpr const char* kStudentPath = "app/course/get_stu_course_sched.action";
// Text colour of the chosen column; every other column is expected in kGrey.
const Color kTodayGreen = Color::rgb(74, 174, 61);
const Color kGrey = Color::rgb(181, 181, 181);

class ClassRoomBoardTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        // A fixed clock keeps today's column and the dateStr values stable across runs.
        setClock("10:30");
    }

    // Starts signed in and waits until today shows: the two first requests (the creation's and
    // the first appearance's) are answered with one lesson, "今天课".
    void start(bool teacher = true)
    {
        signIn(teacher);
        path_ = teacher ? kTeacherPath : kStudentPath;
        // Two answers, one for the board's request when it is created and one for its first
        // appearance; both show the same lesson, so start can wait for it.
        answerNext("今天课");
        answerNext("今天课");
        startApp();
        ASSERT_TRUE(waitForRequestsTo(path_, 2));
        ASSERT_TRUE(pumpUntil([&] { return shownDay() == "今天课" && tipText().empty(); }));
    }

    // The timetable is whatever tab the router has current.
    ClassRoomBoard& board() const { return *dynamic_cast<ClassRoomBoard*>(TabRouter::shared().current()); }
    BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }

    // The lessons the day view shows: one per block, by name.
    std::vector<std::string> shownLessons() const
    {
        std::vector<std::string> names;
        // Until the day view exists there are no lessons to list.
        if (!board().schedule()) return names;
        for (auto* block : blocksOf(*board().schedule())) names.push_back(block->signalObject()["courseName"].toText());
        return names;
    }
    // The name of the one lesson shown; empty unless exactly one shows.
    std::string shownDay() const
    {
        auto names = shownLessons();
        return names.size() == 1 ? names.front() : "";
    }

    size_t requestCount() const { return requestsTo(path_).size(); }
    std::string lastDateStr() const { return requestsTo(path_).back().field("dateStr"); }

    static SimReply dayReply(int status, const Value& lessons = Value())
    {
        // STATUS is what the board branches on. "result" is left out altogether when no lessons
        // are given, which makes a reply that carries only a status.
        Value body = Value::dict({{"STATUS", status}, {"ERRMSG", ""}});
        if (!lessons.isAbsent()) body.set("result", lessons);
        return SimReply::json(JsonCodec::serialize(body));
    }
    // The next reply to the day path.
    void nextReply(SimScript script) { sim().http().script(path_, std::move(script)); }
    // The next reply: a day with one lesson of this name.
    void answerNext(const std::string& name)
    {
        // A script without always() answers one request, so the tests call this before each action
        // that asks.
        nextReply(SimScript::replyWith(dayReply(0, Value::array({timetable_test::lesson(name, 3, 4, "10:00", "11:35")}))));
    }
    // Waits until the reply to the last request has been handled (the teacher's tip is gone).
    [[nodiscard]] bool waitForReply(size_t requests)
    {
        // Both conditions are needed: the request must have arrived, and the tip, which shows
        // while a teacher's request is out, must be gone.
        return pumpUntil([&] { return requestCount() >= requests; }) && pumpUntil([&] { return tipText().empty(); });
    }

    void tapColumn(int column) { tap(*board().lbWeek(column)); }
    // The columns' shared superview is the strip. The arrows are hit 9 points in from its ends and
    // 23 points down.
    Rect strip() const { return board().lbWeek(0)->superview()->screenFrame(); }
    void tapPre() { tapAt(strip().x + 9, strip().y + 23); }
    void tapNext() { tapAt(strip().x + strip().width - 9, strip().y + 23); }

    std::vector<std::string> weekTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < ClassRoomBoard::kColumns; ++i) texts.push_back(board().lbWeek(i)->text());
        return texts;
    }
    std::vector<std::string> dateTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < ClassRoomBoard::kColumns; ++i) texts.push_back(board().lbDate(i)->text());
        return texts;
    }
    // The chosen column by colour and underline; -1 when none is marked. Fails when the two
    // labels and the underline disagree or another column is half marked.
    int markedColumn() const
    {
        // Each column's week label, date label and underline must agree; -1 means no column is
        // green.
        int marked = -1;
        for (int i = 0; i < ClassRoomBoard::kColumns; ++i) {
            bool green = board().lbWeek(i)->textColor() == kTodayGreen;
            EXPECT_EQ(board().lbDate(i)->textColor() == kTodayGreen, green) << i;
            EXPECT_EQ(!board().line(i)->isHidden(), green) << i;
            if (green)
                marked = i;
            else
                EXPECT_EQ(board().lbWeek(i)->textColor(), kGrey) << i;
        }
        return marked;
    }

    FixedZone zone_;
    // Matches start's default teacher role until start sets it.
    std::string path_ = kTeacherPath;
};

TEST_F(ClassRoomBoardTest, FirstShowMarksTodayInTheMiddleAndAsksForIt)
{
    start();
    // The middle of the five columns is today and carries a today label instead of its weekday.
    EXPECT_EQ(weekTexts(), (std::vector<std::string>{"周一", "周二", "今天", "周四", "周五"}));
    EXPECT_EQ(dateTexts(), (std::vector<std::string>{"03.09", "03.10", "03.11", "03.12", "03.13"}));
    EXPECT_EQ(markedColumn(), 2);
    auto first = requestsTo(kTeacherPath).front();
    // The request carries exactly these two fields, in this order, plus the session header.
    EXPECT_EQ(first.fieldNames(), (std::vector<std::string>{"id", "dateStr"}));
    EXPECT_EQ(first.field("id"), kUserId);
    EXPECT_EQ(first.field("dateStr"), "20260311");
    EXPECT_EQ(first.header("sessionId"), kSessionId);
    EXPECT_TRUE(requestsTo(kStudentPath).empty());
    // The page control follows the chosen column.
    EXPECT_EQ(board().pageCtrl()->pageControl()->currentPage(), 2);
}

TEST_F(ClassRoomBoardTest, TheArrowsMoveTheStripFiveDaysWithoutARequestOrANewChoice)
{
    start();
    size_t sent = requestCount();
    // Each arrow moves the strip by five days; the mark shows only while the chosen day is inside
    // the strip.
    tapPre();
    EXPECT_EQ(dateTexts(), (std::vector<std::string>{"03.04", "03.05", "03.06", "03.07", "03.08"}));
    EXPECT_EQ(weekTexts(), (std::vector<std::string>{"周三", "周四", "周五", "周六", "周日"}));
    EXPECT_EQ(markedColumn(), -1);
    tapNext();
    EXPECT_EQ(weekTexts(), (std::vector<std::string>{"周一", "周二", "今天", "周四", "周五"}));
    EXPECT_EQ(markedColumn(), 2);
    tapNext();
    EXPECT_EQ(dateTexts(), (std::vector<std::string>{"03.14", "03.15", "03.16", "03.17", "03.18"}));
    EXPECT_EQ(markedColumn(), -1);
    // Moving the strip sends nothing and leaves the day shown and the page unchanged.
    pumpFor(100);
    EXPECT_EQ(requestCount(), sent);
    EXPECT_EQ(shownDay(), "今天课");
    EXPECT_EQ(board().pageCtrl()->pageControl()->currentPage(), 2);
}

TEST_F(ClassRoomBoardTest, ChoosingADayAsksForItAlsoWhenItIsChosenAlready)
{
    start();
    size_t sent = requestCount();
    answerNext("周四课");
    // Column 3 is the day after today, so its dateStr is one day later than the first request's.
    tapColumn(3);
    EXPECT_EQ(markedColumn(), 3);
    EXPECT_EQ(board().pageCtrl()->pageControl()->currentPage(), 3);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "周四课"; }));
    EXPECT_EQ(lastDateStr(), "20260312");
    answerNext("周四又一课");
    // Tapping the column that is already chosen asks again: two requests for the same date.
    tapColumn(3);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "周四又一课"; }));
    EXPECT_EQ(requestCount(), sent + 2);
    EXPECT_EQ(lastDateStr(), "20260312");
}

TEST_F(ClassRoomBoardTest, ATeachersRequestShowsTheLoadingTipUntilItsReply)
{
    start();
    // stallFirst holds the reply back so that the tip can be seen while the request is out.
    nextReply(SimScript::replyWith(dayReply(0, Value::array())).stallFirst());
    tapColumn(1);
    // The tip shows at once on the tap, before the request has reached the simulator.
    EXPECT_EQ(tipText(), "正在加载");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    EXPECT_EQ(tipText(), "正在加载");
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText().empty(); }));
    // An empty result with status 0 clears every block.
    EXPECT_TRUE(shownLessons().empty());
}

TEST_F(ClassRoomBoardTest, AStudentAsksOnItsOwnPathWithoutATipAndAgainAfterACheckIn)
{
    start(false);
    EXPECT_TRUE(requestsTo(kTeacherPath).empty());
    EXPECT_EQ(requestsTo(kStudentPath).front().fieldNames(), (std::vector<std::string>{"id", "dateStr"}));
    answerNext("周二课");
    tapColumn(1);
    // A student's request shows no loading tip.
    EXPECT_EQ(tipText(), "");
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "周二课"; }));
    size_t sent = requestCount();
    answerNext("签到后");
    // For a student the check-in notice asks again for the chosen column 1, not for today.
    NoticeCenter::shared().post("checkinSuccess");
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "签到后"; }));
    EXPECT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(lastDateStr(), "20260310");
}

TEST_F(ClassRoomBoardTest, ACheckInNoticeAsksNothingForATeacher)
{
    start();
    size_t sent = requestCount();
    NoticeCenter::shared().post("checkinSuccess");
    // Pumps long enough for any delayed request to show up before the counts are compared.
    pumpFor(100);
    EXPECT_EQ(requestCount(), sent);
    EXPECT_TRUE(requestsTo(kStudentPath).empty());
}

TEST_F(ClassRoomBoardTest, StatusTwoEmptiesTheDayAndAnotherStatusLeavesIt)
{
    start();
    size_t sent = requestCount();
    // A reply with status 1 keeps the lessons shown; the status 2 reply below empties the day.
    nextReply(SimScript::replyWith(dayReply(1)));
    tapColumn(2);
    ASSERT_TRUE(waitForReply(sent + 1));
    EXPECT_EQ(shownDay(), "今天课");
    nextReply(SimScript::replyWith(dayReply(2)));
    tapColumn(2);
    ASSERT_TRUE(waitForReply(sent + 2));
    EXPECT_TRUE(shownLessons().empty());
    // The day view keeps its 18 left-hand labels even with no lessons.
    EXPECT_EQ(board().schedule()->lbLeft().size(), 18u);
}

TEST_F(ClassRoomBoardTest, ATransportFailureShowsTheAlertAndKeepsTheDayShown)
{
    start();
    // Every attempt dropped: the client may try a dropped kept-alive connection once more.
    sim().http().clearScripts();
    nextReply(SimScript::drop().always());
    tapColumn(4);
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    // Title and message are compared joined, so either one may hold the text.
    EXPECT_EQ(alertTitle() + alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
    EXPECT_EQ(tipText(), "");
    // The failure leaves the choice marked and the previous lesson shown.
    EXPECT_EQ(markedColumn(), 4);
    EXPECT_EQ(shownDay(), "今天课");
}

// A student's requests show no loading tip, so the user can choose again while one is out.
TEST_F(ClassRoomBoardTest, ALateReplyForADayLeftBehindDoesNotReplaceTheChosenDay)
{
    start(false);
    size_t sent = requestCount();
    // If the stalled reply for column 1 were handled, it would show a different lesson.
    nextReply(SimScript::replyWith(dayReply(0, Value::array({timetable_test::lesson("昨天课", 1, 2, "08:00", "09:35")}))).stallFirst());
    tapColumn(1);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    answerNext("明天课");
    tapColumn(3);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "明天课"; }));
    // Once released, this reply arrives after column 3's and must not replace its lessons.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0; }));
    pumpFor(300);
    EXPECT_EQ(shownDay(), "明天课");
    EXPECT_EQ(requestCount(), sent + 2);
    EXPECT_EQ(markedColumn(), 3);
}

TEST_F(ClassRoomBoardTest, APageReportChoosesItsDayAndOneOutsideTheStripFetchesTheChosenDayAgain)
{
    start();
    answerNext("周一课");
    // A page report chooses the column with that index and asks for its day.
    board().didScrollToPageAtIndex(0);
    EXPECT_EQ(markedColumn(), 0);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "周一课"; }));
    EXPECT_EQ(lastDateStr(), "20260309");
    size_t sent = requestCount();
    answerNext("还是周一");
    // Index 5 lies past the five columns: nothing is marked, yet the chosen column 0's day is
    // asked for again.
    board().didScrollToPageAtIndex(5);
    EXPECT_EQ(markedColumn(), -1);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "还是周一"; }));
    EXPECT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(lastDateStr(), "20260309");
}

TEST_F(ClassRoomBoardTest, ComingBackToTheTimetableAsksForTheChosenDayByRole)
{
    start();
    answerNext("周五课");
    tapColumn(4);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "周五课"; }));
    size_t sent = requestCount();
    answerNext("回来后");
    // Pushing and then popping without animation makes the timetable appear again, which asks for
    // column 4's day on the teacher path.
    mainStack().push(make<ClassDetailBoard>(), false);
    mainStack().pop(false);
    ASSERT_TRUE(pumpUntil([&] { return shownDay() == "回来后"; }));
    EXPECT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(lastDateStr(), "20260313");
    EXPECT_TRUE(requestsTo(kStudentPath).empty());
}

TEST_F(ClassRoomBoardTest, TheBlocksOpenTheirScreensWithTheLesson)
{
    start();
    struct Case {
        std::string signal;
        const char* screen;
    };
    for (const Case& c : {Case{ScheduleView::DETAIL(), "ClassDetailBoard"}, Case{ScheduleView::WRITE(), "PublishMediaBoard"},
                          Case{ScheduleView::CHECKIN(), "CheckinBoard"}, Case{ScheduleView::LOCATION(), "ClassRoomMapBoard"}}) {
        SCOPED_TRACE(c.screen);
        auto blocks = blocksOf(*board().schedule());
        ASSERT_EQ(blocks.size(), 1u);
        // For the detail signal the control is the block itself; the other signals come from
        // controls inside the block.
        View* control = c.signal == ScheduleView::DETAIL() ? blocks.front() : controlOf(*blocks.front(), c.signal);
        ASSERT_NE(control, nullptr);
        Value shown = blocks.front()->signalObject();
        // Popping back asks for the day again, so a reply is scripted before each tap.
        answerNext("今天课");
        tap(*control);
        advance(BoardStack::kPushDuration);
        ViewController* top = mainStack().topViewController();
        ASSERT_EQ(top->className(), c.screen);
        Value given;
        if (auto* detail = dynamic_cast<ClassDetailBoard*>(top)) {
            given = detail->dictCourse();
            EXPECT_EQ(detail->title(), "今天课");
        } else if (auto* writer = dynamic_cast<PublishMediaBoard*>(top)) {
            given = writer->dictCourse();
        } else if (auto* roll = dynamic_cast<CheckinBoard*>(top)) {
            given = roll->dictCourse();
        } else if (auto* map = dynamic_cast<ClassRoomMapBoard*>(top)) {
            given = map->classRoomDict();
        }
        // Each screen must receive the block's own lesson object, not an equal copy.
        EXPECT_TRUE(given.sameObject(shown));
        mainStack().pop(false);
        // Waits for the request made after the pop before the next case reads the blocks.
        ASSERT_TRUE(pumpUntil([&] { return shownDay() == "今天课" && tipText().empty(); }));
    }
}

// The day view lies over the container, both from below the strip down to the tab bar: no band
// of the container shows under the last period for a sideways swipe to page.
TEST_F(ClassRoomBoardTest, TheDayViewCoversTheContainerDownToTheTabBar)
{
    start();
    View* container = board().pageCtrl()->view();
    ASSERT_NE(board().schedule(), nullptr);
    // The container starts 46 points down, below the strip, and is 408 points high.
    EXPECT_EQ(container->frame(), (Rect{0, 46, 320, 408}));
    EXPECT_EQ(board().schedule()->frame(), container->frame());
    // The tab bar lies one point low: it reaches one point below the screen's edge.
    EXPECT_EQ(board().schedule()->screenFrame().maxY(), MainBoard::sharedInstance()->tabbar()->screenFrame().y - 1);
}

// The lesson blocks fill the day's width: a drag that starts on one scrolls the day and opens
// nothing, and a tap on it still opens the lesson.
TEST_F(ClassRoomBoardTest, ADragFromALessonBlockScrollsTheDayAndATapOpensTheLesson)
{
    start();
    // A day long enough to scroll.
    size_t sent = requestCount();
    // A lesson late in the day makes the day taller than its view, so it can scroll.
    nextReply(SimScript::replyWith(dayReply(0, Value::array({timetable_test::lesson("今天课", 3, 4, "10:00", "11:35"),
                                                              timetable_test::lesson("晚课", 9, 12, "19:00", "21:30")}))));
    tapColumn(2);
    ASSERT_TRUE(waitForReply(sent + 1));
    ASSERT_EQ(shownLessons(), (std::vector<std::string>{"今天课", "晚课"}));
    SignalButton* block = blocksOf(*board().schedule()).front();
    ScrollView& day = *board().schedule()->myScrollView();
    Rect at = block->screenFrame();
    Point from{at.midX(), at.midY()};
    const size_t screens = mainStack().viewControllers().size();

    // An 80-point upward drag that starts on a block must scroll the day by exactly 80.
    UserInput::drag(from, {from.x, from.y - 80});
    EXPECT_EQ(day.contentOffset().y, 80);
    advance(1);
    // The drag must not have pushed a screen.
    EXPECT_EQ(mainStack().viewControllers().size(), screens);

    // The frame is read again because the scroll moved the block on screen.
    at = block->screenFrame();
    tapAt(at.midX(), at.midY());
    advance(BoardStack::kPushDuration);
    ASSERT_EQ(mainStack().topViewController()->className(), "ClassDetailBoard");
    EXPECT_EQ(dynamic_cast<ClassDetailBoard*>(mainStack().topViewController())->dictCourse()["courseName"].toText(),
              "今天课");
}

}  // namespace
