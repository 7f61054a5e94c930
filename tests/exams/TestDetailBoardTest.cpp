/*
 * Tests TestDetailBoard through the ExamsTest harness, whose simulated network and clock let each
 * test script a start reply, press the bar's right button and then move time by whole seconds. A
 * run shows up as a countdown, classroom instructions on channel "3" (command "1" while running,
 * "2" to finish), count polls to kCountPath and, at the end, a HistoryTestDetailBoard pushed on
 * the same stack. A reply is always scripted before start() posts, because start() waits for that
 * reply to be handled. leaveWhileTheStartHangs and expectNothingFollows go together and share
 * left_ and inFront_.
 */
#include "ExamsHarness.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/MainScreen.h"

#include <memory>

using namespace examtest;

namespace {

// The start body carries the record and the duration; tests that start twice pass a second
// recordId so the two runs' records differ.
Value startReply(const Value& examTime, const Value& recordId = Value(88001))
{
    return examOk(Value::dict({{"examRecordId", recordId}, {"examTime", examTime}}));
}

}  // namespace

class TestDetailBoardTest : public ExamsTest {
protected:
    // Order matters: the class must be started and the bank open before openRow can find the row
    // by its name.
    TestDetailBoard& openTest(const std::string& name = "第三章 随堂测验")
    {
        startInClass();
        openBank(true);
        return openRow<TestDetailBoard>(name);
    }
    // Presses "开始测验" and waits until the start reply was handled.
    void start(TestDetailBoard& screen)
    {
        // Counting the earlier posts first lets start() serve a screen that is started a second
        // time, where the list already holds one start.
        const size_t before = requestsTo(TestDetailBoard::kStartPath).size();
        pressRightButton(screen);
        ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kStartPath, before + 1));
        // isStarting turning false is the sign that the reply, good or refused, was handled.
        ASSERT_TRUE(pumpUntil([&] { return !screen.isStarting(); }));
        advance(0);
    }
    // Returns every instruction sent on channel "3" once at least atLeast of them have arrived, so
    // tests can read the whole history.
    std::vector<Value> tests(size_t atLeast) { return waitForInstructions("3", atLeast); }
    size_t counts() const { return requestsTo(TestDetailBoard::kCountPath).size(); }
    void checkEndsAtOnce(const Value& examTime);
    void checkRunsADay(const Value& examTime);
    // Null unless the result screen is the one in front, which is how tests see that a run has
    // ended.
    ViewController* resultScreen() const { return dynamic_cast<HistoryTestDetailBoard*>(visibleScreen()); }

    // A start pressed and left by the bar's back button while the simulator holds it.
    void leaveWhileTheStartHangs()
    {
        TestDetailBoard& screen = openTest();
        // The stalled script holds the start post in the simulator, and stalledCount reaching 1
        // proves the press really sent it.
        sim().http().script(TestDetailBoard::kStartPath, SimScript::stalled());
        pressRightButton(screen);
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(TestDetailBoard::kStartPath) == 1; }));
        EXPECT_EQ(tipText(), "正在加载");
        // A weak pointer lets the test see whether anything still owns the screen without keeping
        // it alive itself.
        left_ = std::dynamic_pointer_cast<ViewController>(screen.shared_from_this());
        tap(*screen.navigationController()->naviBar()->leftButton());
        // Moving the clock by the push duration lets the back animation finish before the front
        // screen is checked.
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(dynamic_cast<TestDetailBoard*>(visibleScreen()), nullptr) << "back left at once";
        pumpFor();
        EXPECT_TRUE(left_.expired()) << "nothing holds a screen left before its start's reply";
        // Recorded so that expectNothingFollows can show that a late reply pushes nothing over it.
        inFront_ = visibleScreen();
    }
    // The start left behind began nothing: no run in the classroom, no count, no alert.
    void expectNothingFollows()
    {
        // Two seconds is long enough for a run that had begun to tick and poll at least once, so
        // empty lists here mean no run began.
        pumpFor(300);
        advance(2);
        pumpFor();
        EXPECT_TRUE(instructions("3").empty()) << "the classroom hears of no run";
        EXPECT_EQ(counts(), 0u);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(visibleScreen(), inFront_) << "the screen left stays left";
        EXPECT_TRUE(left_.expired());
    }
    std::weak_ptr<ViewController> left_;
    ViewController* inFront_ = nullptr;
};

// 3725 s is 1 h 2 min 5 s, giving "01:02:05"; 360000 s is 100 h, so the hours field grows past two
// digits instead of wrapping.
TEST_F(TestDetailBoardTest, CountDownTextsHaveTwoDigitPartsAndUncappedHours)
{
    for (auto [seconds, text] : std::vector<std::pair<long long, std::string>>{
             {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}})
        EXPECT_EQ(TestDetailBoard::countDownText(seconds), text) << seconds;
}

// "1&id=9" is sent as 1%26id%3D9, so it cannot add an id field of its own; the row without examId
// falls back to its id 5; the trailing id=7 is the same in every address.
TEST_F(TestDetailBoardTest, ThePageAddressEncodesItsValuesAndNamesARowWithoutExamIdByItsId)
{
    const std::string base = "http://127.0.0.1:1/";
    LoginStore::setSchool(Value::dict({{"schoolServiceURL", base}}));
    const std::string page = base + TestDetailBoard::kPagePath + "?machineType=phone&examId=";
    EXPECT_EQ(TestDetailBoard::pageAddress(Value::dict({{"id", 5}, {"examId", "1&id=9"}})), page + "1%26id%3D9&id=7");
    EXPECT_EQ(TestDetailBoard::pageAddress(Value::dict({{"id", 5}})), page + "5&id=7");
    EXPECT_EQ(QuestionDetailBoard::pageAddress(Value::dict({{"id", "4#x"}})),
              base + QuestionDetailBoard::kPagePath + "?machineType=phone&questionId=4%23x&id=7");
}

// The first reply's examTime is the number 0, and the second post sends it back as the text "0"; a
// zero run ends at once, so the result screen opens and pop(false) returns to the board for the
// restart.
TEST_F(TestDetailBoardTest, TheFirstStartSendsNoExamTimeARestartSendsThePreviousOne)
{
    TestDetailBoard& screen = openTest("导数基础练习");
    auto page = requestsTo(TestDetailBoard::kPagePath);
    ASSERT_EQ(page.size(), 1u);
    // The page query carries its fields in this fixed order.
    EXPECT_EQ(page[0].queryNames(), (std::vector<std::string>{"machineType", "examId", "id"}));
    EXPECT_EQ(page[0].field("examId"), "302");

    reply(TestDetailBoard::kStartPath, startReply(0));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(pumpUntil([&] { return resultScreen() != nullptr; }));
    screen.stack()->pop(false);
    reply(TestDetailBoard::kStartPath, startReply("0", "88002"));
    ASSERT_NO_FATAL_FAILURE(start(screen));

    auto starts = requestsTo(TestDetailBoard::kStartPath);
    ASSERT_EQ(starts.size(), 2u);
    // A row without courseSchedId takes the lesson's, without examId its id.
    EXPECT_EQ(starts[0].fieldNames(), (std::vector<std::string>{"id", "courseSchedId", "examId"}));
    EXPECT_EQ(starts[0].field("courseSchedId"), "12");
    EXPECT_EQ(starts[0].field("examId"), "302");
    EXPECT_EQ(starts[0].header("sessionId"), "s-7");
    EXPECT_EQ(starts[1].fieldNames(), (std::vector<std::string>{"id", "courseSchedId", "examId", "examTime"}));
    EXPECT_EQ(starts[1].field("examTime"), "0");
}

// The row's courseSchedId is set to 77 before the board opens, so the post must carry 77 instead
// of the lesson's 12.
TEST_F(TestDetailBoardTest, ARowsOwnLessonAndExamIdGoToTheStartAndThePage)
{
    startInClass();
    BankBoard& bank = openBank(true);
    const Value& row = bank.arrayClass()[0];
    ASSERT_EQ(row["examId"].toText(), "3001");
    row.set("courseSchedId", 77);
    TestDetailBoard& screen = openRow<TestDetailBoard>(row["name"].toText());
    EXPECT_EQ(requestsTo(TestDetailBoard::kPagePath).back().field("examId"), "3001");
    reply(TestDetailBoard::kStartPath, startReply("5"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    auto started = requestsTo(TestDetailBoard::kStartPath).back();
    EXPECT_EQ(started.field("courseSchedId"), "77");
    EXPECT_EQ(started.field("examId"), "3001");
}

// examTime "2" means two minutes: the countdown starts at 120 s, a count goes out at once and then
// every second, and the instruction goes out at once and again every 30 s.
TEST_F(TestDetailBoardTest, ARunSendsItsInstructionEveryThirtySecondsCountsEverySecondAndEndsAtZero)
{
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply("2"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    EXPECT_TRUE(screen.isTest());
    EXPECT_FALSE(screen.popView()->isHidden());
    EXPECT_EQ(screen.navigationController()->naviBar()->rightButton()->title(), "测验中...");
    EXPECT_EQ(screen.countDown()->text(), "00:02:00");
    auto sent = tests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], JsonCodec::parse(R"({"STATUS":"0","FLAG":"3","SUBJECT":{"cmd":"1","examRecordId":88001,)"
                                        R"("examTime":"2","startTime":"201500123"}})"));
    // The first count is asked for straight after the start, before any tick.
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 1));
    EXPECT_EQ(requestsTo(TestDetailBoard::kCountPath)[0].fieldNames(), (std::vector<std::string>{"id", "examRecordId"}));
    EXPECT_EQ(requestsTo(TestDetailBoard::kCountPath)[0].field("examRecordId"), "88001");
    EXPECT_EQ(screen.label()->text(), "已提交23人，总45人");
    EXPECT_EQ(screen.label()->textColor(), Color::rgb(255, 0, 0));

    // After second n, n + 1 counts have gone out; checking every tenth second keeps the loop in
    // step with the simulator.
    for (int second = 1; second <= 60; ++second) {
        advance(1);
        if (second % 10 == 0) {
            ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, second + 1)) << second;
        }
    }
    // Instructions at 0, 30 and 60 s make three.
    EXPECT_EQ(commands(tests(3)), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(screen.countDown()->text(), "00:01:00");

    // At 119 s there are 120 counts (seconds 0 to 119) and four instructions (0, 30, 60, 90), and
    // the run is still going.
    advance(59);
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 120));
    EXPECT_EQ(resultScreen(), nullptr);
    EXPECT_EQ(commands(tests(4)), (std::vector<std::string>{"1", "1", "1", "1"}));
    advance(1);
    EXPECT_EQ(screen.countDown()->text(), "00:00:00");
    ASSERT_TRUE(pumpUntil([&] { return resultScreen() != nullptr; }));
    // The re-send due at 120 s was scheduled before the ending tick, so it goes out first.
    auto all = tests(6);
    EXPECT_EQ(commands(all), (std::vector<std::string>{"1", "1", "1", "1", "1", "2"}));
    EXPECT_EQ(all[5]["SUBJECT"]["examRecordId"], Value(88001));
    EXPECT_EQ(all[5]["SUBJECT"]["examTime"], Value("2"));
    auto* result = dynamic_cast<HistoryTestDetailBoard*>(visibleScreen());
    EXPECT_TRUE(result->dict().sameObject(screen.testObj()));
    EXPECT_EQ(screen.stack(), result->navigationController());
    EXPECT_FALSE(screen.isTest());
    EXPECT_TRUE(screen.popView()->isHidden());
    // Nothing goes on after the end.
    const size_t asked = counts();
    advance(40);
    pumpFor();
    EXPECT_EQ(counts(), asked);
    EXPECT_EQ(instructions("3").size(), 6u);
    EXPECT_EQ(counts(), 120u);
}

// The first tick ends the run before the first count and re-send go out.
void TestDetailBoardTest::checkEndsAtOnce(const Value& examTime)
{
    // The reply's examTime, number or text, is checked as it comes back unchanged in the finish
    // instruction.
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply(examTime));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(pumpUntil([&] { return resultScreen() != nullptr; }));
    pumpFor();
    auto sent = instructions("3");
    ASSERT_EQ(commands(sent), (std::vector<std::string>{"2"}));
    EXPECT_EQ(sent[0]["SUBJECT"]["examTime"], examTime);
    EXPECT_EQ(counts(), 0u);
    EXPECT_EQ(screen.countDown()->text(), "00:00:00");
    // Sixty seconds covers two re-send periods, so a single instruction proves no re-send was left
    // scheduled.
    advance(60);
    pumpFor();
    EXPECT_EQ(instructions("3").size(), 1u);
}

TEST_F(TestDetailBoardTest, AZeroDurationSendsOnlyTheFinishAndOpensTheResultAtOnce) { checkEndsAtOnce(Value(0)); }

// The text "-3" shows 00:00:00, ends at once and is still sent back as "-3" in the finish.
TEST_F(TestDetailBoardTest, ANegativeDurationCountsAsZero) { checkEndsAtOnce(Value("-3")); }

// A duration past the longest test (a day) runs a day: the largest integer, as text or number,
// would overflow its seconds and end the run for the whole class at once.
void TestDetailBoardTest::checkRunsADay(const Value& examTime)
{
    // The countdown is capped at 86400 s, so both durations show 24:00:00 and lose one second per
    // tick.
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply(examTime));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    EXPECT_EQ(screen.countDown()->text(), "24:00:00");
    advance(1);
    pumpFor();
    EXPECT_EQ(screen.countDown()->text(), "23:59:59");
    EXPECT_TRUE(screen.isTest());
    EXPECT_EQ(resultScreen(), nullptr);
    EXPECT_EQ(commands(instructions("3")), (std::vector<std::string>{"1"}));
    EXPECT_EQ(instructions("3")[0]["SUBJECT"]["examTime"], examTime);
}

// This is the largest signed 64-bit value; times 60 it would not fit.
TEST_F(TestDetailBoardTest, TheLargestDurationRunsADay) { checkRunsADay(Value("9223372036854775807")); }

// 1441 minutes is one day and one minute, just past the cap.
TEST_F(TestDetailBoardTest, ADurationOfAMinuteOverADayRunsADay) { checkRunsADay(Value(24 * 60 + 1)); }

// examTime "1" is a 60 s run; the done tap at 5 s sends "2" once and selects the button.
TEST_F(TestDetailBoardTest, OneFinishPressStopsTheResendsAndZeroOpensTheResultWithoutASecondFinish)
{
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply("1"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    tests(1);
    advance(5);
    tap(*screen.done());
    EXPECT_TRUE(screen.done()->isSelected());
    EXPECT_EQ(commands(tests(2)), (std::vector<std::string>{"1", "2"}));
    // At 35 s no result has opened, the overlay stays, and no re-send follows the finish.
    advance(30);
    EXPECT_EQ(resultScreen(), nullptr);
    EXPECT_FALSE(screen.popView()->isHidden());
    // At 60 s the countdown ends: the result opens, no second "2" is sent, and done is cleared.
    advance(25);
    ASSERT_TRUE(pumpUntil([&] { return resultScreen() != nullptr; }));
    EXPECT_EQ(commands(instructions("3")), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(screen.done()->isSelected());
}

// The first press stalls in the simulator; clearing the tip by hand shows that the second press is
// turned away because a start is on its way, not because of the tip.
TEST_F(TestDetailBoardTest, AStartPressWhileTheStartIsOnItsWaySendsNothing)
{
    TestDetailBoard& screen = openTest();
    sim().http().script(TestDetailBoard::kStartPath, SimScript::stalled());
    pressRightButton(screen);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(TestDetailBoard::kStartPath) == 1; }));
    EXPECT_EQ(tipText(), "正在加载");
    // The page's finish takes the tip away, so the button can be pressed again.
    screen.webViewDidFinishLoad(*screen.webView());
    EXPECT_EQ(tipText(), "");
    pressRightButton(screen);
    pumpFor();
    EXPECT_EQ(requestsTo(TestDetailBoard::kStartPath).size(), 1u);
    // Once released, the single start begins the run, and no start queued behind it goes out.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return screen.isTest(); }));
    EXPECT_EQ(requestsTo(TestDetailBoard::kStartPath).size(), 1u);
}

// examStatus(1) is a refusal; the second body is an ok body without examRecordId. The same screen
// serves both, which start() allows by counting only the new post.
TEST_F(TestDetailBoardTest, ARefusedStartOrOneWithoutItsRecordLeavesTheScreenIdle)
{
    TestDetailBoard& screen = openTest();
    for (const Value& body : {examStatus(1), examOk(Value::dict({{"examTime", "10"}}))}) {
        SCOPED_TRACE(JsonCodec::serialize(body));
        reply(TestDetailBoard::kStartPath, body);
        ASSERT_NO_FATAL_FAILURE(start(screen));
        advance(2);
        pumpFor();
        EXPECT_FALSE(screen.isTest());
        EXPECT_TRUE(screen.popView()->isHidden());
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_TRUE(instructions("3").empty());
        EXPECT_EQ(counts(), 0u);
    }
}

// examTime "1" runs 60 s; the scope keeps the screen reference from being used after back.
TEST_F(TestDetailBoardTest, LeavingMidRunGoesOnToTheEndAndOpensTheResultNowhere)
{
    std::weak_ptr<ViewController> held;
    {
        TestDetailBoard& screen = openTest();
        reply(TestDetailBoard::kStartPath, startReply("1"));
        ASSERT_NO_FATAL_FAILURE(start(screen));
        held = std::dynamic_pointer_cast<ViewController>(screen.shared_from_this());
        tap(*screen.navigationController()->naviBar()->leftButton());
        advance(BoardStack::kPushDuration);
    }
    // The screen outlives the back tap, so its run still owns it.
    ASSERT_FALSE(held.expired());
    EXPECT_EQ(dynamic_cast<TestDetailBoard*>(visibleScreen()), nullptr);
    // At 30 s there are 31 counts and two instructions, as if the screen were still shown.
    advance(30);
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 31));
    EXPECT_EQ(commands(tests(2)), (std::vector<std::string>{"1", "1"}));
    advance(31);
    // The re-send due at 60 s goes out just before the ending tick's finish.
    EXPECT_EQ(commands(tests(4)), (std::vector<std::string>{"1", "1", "1", "2"}));
    // The result has no screen left to open on, and once the run ends nothing holds the board.
    pumpFor();
    EXPECT_EQ(resultScreen(), nullptr);
    EXPECT_TRUE(held.expired());
}

// The loading tip lies over the page alone: with a start that hangs, the bar's back button
// still leaves, long before the start's time-out. Nothing holds the screen before the start's
// reply: it goes at once, and its start with it, so a reply that comes late (or never) starts
// nothing in the classroom, polls nothing and raises no alert over whatever is then in front.
TEST_F(TestDetailBoardTest, BackLeavesWhileTheStartHangsAndALateStartRunsWithTheScreenGone)
{
    ASSERT_NO_FATAL_FAILURE(leaveWhileTheStartHangs());
    ASSERT_NO_FATAL_FAILURE(releaseStallsAfter(TestDetailBoard::kStartPath, 6));
    ASSERT_NO_FATAL_FAILURE(expectNothingFollows());
}

TEST_F(TestDetailBoardTest, AStartNeverAnsweredAfterBackRaisesNoAlertAtItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(leaveWhileTheStartHangs());
    // Moving the clock past the post's time-out lets the request fail with the screen already
    // gone.
    advance(FormRequest::kPostTimeoutSeconds + 1);
    ASSERT_NO_FATAL_FAILURE(expectNothingFollows());
}

// Every count is dropped. The first failure shows an alert, and while it is up the polls go on
// each second without a second alert.
TEST_F(TestDetailBoardTest, FailingCountsRaiseOneAlertAtATimeWhileThePollGoesOn)
{
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply("5"));
    sim().http().script(TestDetailBoard::kCountPath, SimScript::drop().always());
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    for (int second = 1; second <= 5; ++second) {
        advance(1);
        ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, second + 1));
    }
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    // Once the alert is dismissed, the next failed poll may show a new one, and the run is still
    // going.
    pressAlertButton("确定");
    EXPECT_EQ(shownAlert(), nullptr);
    advance(1);
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 7));
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    pressAlertButton("确定");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(screen.isTest());
}

// The label keeps the text set by the earlier reply when a reply's list is empty.
TEST_F(TestDetailBoardTest, ACountReplyWithAnEmptyListChangesNothing)
{
    TestDetailBoard& screen = openTest();
    reply(TestDetailBoard::kStartPath, startReply("5"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 1));
    ASSERT_EQ(screen.label()->text(), "已提交23人，总45人");
    reply(TestDetailBoard::kCountPath, examOk(Value::array()));
    advance(1);
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 2));
    EXPECT_EQ(screen.label()->text(), "已提交23人，总45人");
}

// The first run's first count is stalled, and the two done taps then end that run so the result
// opens.
TEST_F(TestDetailBoardTest, ALateCountOfAnEarlierRunChangesNothing)
{
    TestDetailBoard& screen = openTest();
    const Value late = examOk(Value::array({Value::dict({{"successNum", 1}, {"totalNum", 2}})}));
    sim().http().script(TestDetailBoard::kCountPath,
                        SimScript::replyWith(SimReply::json(JsonCodec::serialize(late))).stallFirst());
    reply(TestDetailBoard::kStartPath, startReply("5"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(TestDetailBoard::kCountPath) == 1; }));
    tap(*screen.done());
    tap(*screen.done());
    ASSERT_TRUE(pumpUntil([&] { return resultScreen() != nullptr; }));
    screen.stack()->pop(false);

    // The second run has record 88002, so the first run's stalled reply, released later, belongs
    // to another record.
    reply(TestDetailBoard::kStartPath, startReply("5", Value(88002)));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    ASSERT_TRUE(waitForRequestsTo(TestDetailBoard::kCountPath, 2));
    ASSERT_EQ(screen.label()->text(), "已提交23人，总45人");
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
    pumpFor();
    // The late reply's 1 of 2 must not replace the second run's text.
    EXPECT_EQ(screen.label()->text(), "已提交23人，总45人");
}

// The view's height is the main screen's less 64 for the bar, and both the web view and the
// overlay fill it.
TEST_F(TestDetailBoardTest, ThePageAndTheOverlayFitTheViewBelowTheBar)
{
    TestDetailBoard& screen = openTest();
    const Rect bounds = screen.view()->bounds();
    ASSERT_EQ(bounds.height, MainScreen::height() - 64);
    EXPECT_EQ(screen.webView()->frame(), bounds);
    EXPECT_EQ(screen.webView()->scrollView().frame().height, bounds.height);
    reply(TestDetailBoard::kStartPath, startReply("5"));
    ASSERT_NO_FATAL_FAILURE(start(screen));
    EXPECT_EQ(screen.popView()->frame(), bounds);
    // The panel is centred 50 points above the view's middle.
    const double panelTop = bounds.height / 2 - 50 - 100;
    EXPECT_EQ(screen.countDown()->frame(), (Rect{15, panelTop + 31, 290, 77}));
    EXPECT_EQ(screen.done()->frame(), (Rect{15 + 72, panelTop + 138, 146, 48}));
}
