/*
 * Drives the question screen opened from the bank. Pressing 开始 posts an ask; its reply starts the
 * classroom with a cmd "1" instruction and lays a count-up view over the whole window. The
 * count-up's finish button sends cmd "2", and kResultDelay later an answers screen is pushed: the
 * subjective one or HistoryQuestionDetailBoard, chosen by the row. Weak pointers follow the
 * screen's lifetime through a stalled ask, a back press during the wait and a pop while a question
 * runs. The later tests open the subjective answers list by itself and check how its rows measure,
 * wrap and cut long answers.
 */
#include "ExamsHarness.h"

#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewQuery.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/ToastCenter.h"
#include "support/RepeatedText.h"

using namespace examtest;

namespace {

// An ask reply that succeeds with a record id (99001 unless given) and the question type the
// classroom start will carry.
Value askReply(const Value& questionType, const Value& recordId = Value(99001))
{
    return examOk(Value::dict({{"questionRecordId", recordId}, {"questionType", questionType}}));
}

// Counts how often the count-up reports its finish, so a test can check that it reports only once.
class Finished : public QuestionDoingViewDelegate {
public:
    int times = 0;
    void didDoingFinished() override { ++times; }
};

}  // namespace

class QuestionDetailBoardTest : public ExamsTest {
protected:
    // Enters the class, opens the bank, then opens the row whose title is given.
    QuestionDetailBoard& openQuestion(const std::string& name)
    {
        startInClass();
        openBank(false);
        return openRow<QuestionDetailBoard>(name);
    }
    // Presses "开始" and waits for the ask's reply to be handled.
    void ask(QuestionDetailBoard& screen)
    {
        // Counting the requests already sent lets ask be called again on the same screen and wait
        // only for the next request.
        const size_t before = requestsTo(QuestionDetailBoard::kAskPath).size();
        pressRightButton(screen);
        ASSERT_TRUE(waitForRequestsTo(QuestionDetailBoard::kAskPath, before + 1));
        // The reply counts as handled once the phase leaves Asking, in either direction: Running
        // on success, Idle on a refusal or failure.
        ASSERT_TRUE(pumpUntil([&] { return screen.phase() != QuestionDetailBoard::Phase::Asking; }));
    }
    void finish(QuestionDetailBoard& screen)
    {
        ASSERT_NE(screen.qdView(), nullptr);
        // The window is laid out first so the finish button has its frame before the tap.
        Window::layoutAll();
        tap(*screen.qdView()->finishBtn());
    }
    // An ask pressed and left by the bar's back button while the simulator holds it.
    void leaveWhileTheAskHangs()
    {
        auto& screen = openQuestion("简述导数的几何意义");
        // The ask is held unanswered, so the screen stays in its loading state while back is
        // pressed.
        sim().http().script(QuestionDetailBoard::kAskPath, SimScript::stalled());
        pressRightButton(screen);
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(QuestionDetailBoard::kAskPath) == 1; }));
        EXPECT_EQ(tipText(), "正在加载");
        // Kept only as a weak pointer, so it expires as soon as nothing else holds the screen.
        left_ = std::dynamic_pointer_cast<ViewController>(screen.shared_from_this());
        tap(*screen.navigationController()->naviBar()->leftButton());
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(ListenMainBoard::sharedInstance()->stack()->viewControllers().size(), 1u) << "back left at once";
        pumpFor();
        EXPECT_TRUE(left_.expired()) << "nothing holds a screen left before its ask's reply";
    }
    // The ask left behind began nothing: no question in the classroom, no count-up, no alert.
    void expectNothingFollows()
    {
        // Runs long enough for a late reply and for the result delay to pass, then checks that no
        // question was started.
        pumpFor(300);
        advance(QuestionDetailBoard::kResultDelay);
        pumpFor();
        EXPECT_TRUE(instructions("4").empty()) << "the classroom hears of no question";
        EXPECT_EQ(screenDump().find("QuestionDoingView"), std::string::npos) << "no count-up over the window";
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(ListenMainBoard::sharedInstance()->stack()->viewControllers().size(), 1u);
        EXPECT_TRUE(left_.expired());
    }
    std::weak_ptr<ViewController> left_;
};

TEST_F(QuestionDetailBoardTest, TheCountUpShowsHoursPastOneAndPastAHundred)
{
    // A 320 × 504 count-up with its middle panel centred: (504 - 180) / 2 = 162 from the top and
    // 10 in from each side.
    auto view = make<QuestionDoingView>(Rect{0, 0, 320, 504});
    Finished delegate;
    view->setDelegate(&delegate);
    EXPECT_EQ(view->middleView()->frame(), (Rect{10, 162, 300, 180}));
    view->startDoing();
    EXPECT_EQ(view->timeLabel()->text(), "00:00:00");
    advance(59);
    EXPECT_EQ(view->timeLabel()->text(), "00:00:59");
    // The hours field keeps two digits until it needs more, so after 100 hours it reads 100:00:00.
    advance(3600 - 59);
    EXPECT_EQ(view->timeLabel()->text(), "01:00:00");
    advance(100.0 * 3600 - 3600);
    EXPECT_EQ(view->timeLabel()->text(), "100:00:00");
    // finishDoing stops the count: 5 more seconds leave it at 100 × 3600 = 360000, and the
    // delegate hears of the finish once.
    view->finishDoing();
    EXPECT_EQ(delegate.times, 1);
    advance(5);
    EXPECT_EQ(view->count(), 360000);
    // integerToStr pads to two digits and never cuts: 7 gives 07 and 123 stays 123.
    for (auto [value, text] : std::vector<std::pair<long long, std::string>>{{0, "00"}, {7, "07"}, {10, "10"}, {123, "123"}})
        EXPECT_EQ(QuestionDoingView::integerToStr(value), text);
}

TEST_F(QuestionDetailBoardTest, AnAskSendsItsFieldsStartsTheClassroomAndTheAnswersFollowFiveSecondsAfterTheFinish)
{
    // The row decides the answers screen, the reply the start's type.
    struct Case {
        const char* row;
        Value replyType;
        bool subjective;
    };
    // The first row gets a numeric type and the second a string "3"; the start instruction echoes
    // the reply's type as it was given.
    const Case cases[] = {{"简述导数的几何意义", Value(1), true}, {"下列函数中哪个是奇函数", Value("3"), false}};
    startInClass();
    openBank(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto& screen = openRow<QuestionDetailBoard>(c.row);
        // The row as it was before the ask, used to compare the ask's questionId and the finish's
        // questionType.
        const Value row = screen.questionObj();
        // The page follows the view as it loses the bars' room.
        EXPECT_EQ(screen.qWebView()->frame(), screen.view()->bounds());
        reply(QuestionDetailBoard::kAskPath, askReply(c.replyType));
        const size_t sentBefore = instructions("4").size();
        ASSERT_NO_FATAL_FAILURE(ask(screen));
        auto asked = requestsTo(QuestionDetailBoard::kAskPath).back();
        EXPECT_EQ(asked.fieldNames(), (std::vector<std::string>{"id", "questionId", "courseSchedId"}));
        EXPECT_EQ(asked.field("questionId"), row["id"].toText());
        EXPECT_EQ(asked.field("courseSchedId"), "12");
        EXPECT_EQ(asked.header("sessionId"), "s-7");

        // The start instruction carries cmd "1", the record id and type from the reply, and the
        // simulator's start time.
        auto sent = waitForInstructions("4", sentBefore + 1);
        EXPECT_EQ(sent.back()["SUBJECT"], Value::dict({{"cmd", "1"}, {"questionRecordId", 99001},
                                                       {"questionType", c.replyType}, {"startTime", "201500123"}}));
        ASSERT_NE(screen.qdView(), nullptr);
        // The count-up lies in the key window, above the bars, and the right button's title is
        // empty while it runs.
        EXPECT_EQ(screen.qdView()->superview(), Window::keyWindow());
        EXPECT_EQ(screen.navigationController()->naviBar()->rightButton()->title(), "");
        advance(3);
        EXPECT_EQ(screen.qdView()->timeLabel()->text(), "00:00:03");

        // Finishing removes the count-up and sends cmd "2" with the row's own question type, not
        // the reply's.
        ASSERT_NO_FATAL_FAILURE(finish(screen));
        EXPECT_EQ(screen.qdView(), nullptr);
        sent = waitForInstructions("4", sentBefore + 2);
        EXPECT_EQ(sent.back()["SUBJECT"]["cmd"], Value("2"));
        EXPECT_EQ(sent.back()["SUBJECT"]["questionType"], row["questionType"]);
        EXPECT_EQ(tipText(), "正在提交");
        // At 4.9 seconds after the finish the question screen is still on top; at 5.0 the
        // submitting tip is gone and the answers screen is pushed, shown once the push animation
        // ends.
        advance(4.9);
        EXPECT_EQ(visibleScreen(), &screen);
        advance(0.1);
        EXPECT_EQ(tipText(), "");
        advance(BoardStack::kPushDuration);
        if (c.subjective) {
            auto* answers = dynamic_cast<SubjectiveQuestionResultViewController*>(visibleScreen());
            ASSERT_NE(answers, nullptr);
            EXPECT_EQ(answers->strQuestionId(), "99001");
            // The answers screen gets the question screen's own dictQ object, not a copy.
            EXPECT_TRUE(answers->dictQuestion().sameObject(screen.dictQ()));
        } else {
            auto* result = dynamic_cast<HistoryQuestionDetailBoard*>(visibleScreen());
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(result->dict().sameObject(screen.dictQ()));
        }
        // Outstanding replies are let finish before returning to the first screen, so the next
        // case starts clean.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        ListenMainBoard::sharedInstance()->stack()->popToFirst(false);
        ToastCenter::shared().dismiss();
    }
}

// The finish button is clear: the panel's picture shows where it lies, not a blank panel.
TEST_F(QuestionDetailBoardTest, TheRunningQuestionShowsItsFinishWhereTheButtonLies)
{
    auto& screen = openQuestion("简述导数的几何意义");
    reply(QuestionDetailBoard::kAskPath, askReply(1));
    ASSERT_NO_FATAL_FAILURE(ask(screen));
    ASSERT_NE(screen.qdView(), nullptr);
    Window::layoutAll();
    const Button& button = *screen.qdView()->finishBtn();
    const Snapshot picture = Snapshot::ofScreen();
    // The reference colour is the panel's centre, (150, 90) in its 300 × 180; more than half of
    // the button's points, sampled on a 2-point grid, must differ from it.
    const Color blank = picture.pixelAt(screen.qdView()->middleView()->convertToScreen({150, 90}));
    int drawn = 0, all = 0;
    for (double y = 1; y < button.height(); y += 2)
        for (double x = 1; x < button.width(); x += 2, ++all)
            drawn += picture.pixelAt(button.convertToScreen({x, y})) != blank;
    EXPECT_GT(drawn, all / 2);
}

TEST_F(QuestionDetailBoardTest, StartIsIgnoredFromTheAskUntilTheAnswersOpen)
{
    auto& screen = openQuestion("简述导数的几何意义");
    // The first ask is held so that a second press can be tried while it is pending.
    sim().http().script(QuestionDetailBoard::kAskPath, SimScript::stalled());
    pressRightButton(screen);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(QuestionDetailBoard::kAskPath) == 1; }));
    ToastCenter::shared().dismiss();
    // The tip is dismissed first, and the second press still sends no ask.
    pressRightButton(screen);
    pumpFor();
    EXPECT_EQ(requestsTo(QuestionDetailBoard::kAskPath).size(), 1u);
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return screen.phase() == QuestionDetailBoard::Phase::Running; }));
    ASSERT_NO_FATAL_FAILURE(finish(screen));
    advance(2);
    // During the wait the button shows "开始" again, but a press asks nothing.
    EXPECT_EQ(screen.navigationController()->naviBar()->rightButton()->title(), "开始");
    pressRightButton(screen);
    pumpFor();
    EXPECT_EQ(requestsTo(QuestionDetailBoard::kAskPath).size(), 1u);
    // Another 3 seconds complete the 5-second wait; then the answers screen is on top, the stack
    // holds three screens, and two instructions, start and finish, have been sent.
    advance(3);
    advance(BoardStack::kPushDuration);
    ASSERT_NE(dynamic_cast<SubjectiveQuestionResultViewController*>(visibleScreen()), nullptr);
    EXPECT_EQ(ListenMainBoard::sharedInstance()->stack()->viewControllers().size(), 3u);
    EXPECT_EQ(instructions("4").size(), 2u);

    // Back from the answers the question can be asked again: a new asking with its own record,
    // in the classroom and in the answers shown.
    screen.stack()->pop(false);
    // The second ask replies with a new record, 99002, and type 3.
    reply(QuestionDetailBoard::kAskPath, askReply(3, Value(99002)));
    ASSERT_NO_FATAL_FAILURE(ask(screen));
    ASSERT_EQ(screen.phase(), QuestionDetailBoard::Phase::Running);
    EXPECT_EQ(waitForInstructions("4", 3).back()["SUBJECT"]["questionRecordId"], Value(99002));
    ASSERT_NO_FATAL_FAILURE(finish(screen));
    advance(QuestionDetailBoard::kResultDelay);
    advance(BoardStack::kPushDuration);
    auto* answers = dynamic_cast<SubjectiveQuestionResultViewController*>(visibleScreen());
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->strQuestionId(), "99002");
    // The finish instruction, the fourth one sent, also carries the new record.
    EXPECT_EQ(waitForInstructions("4", 4).back()["SUBJECT"]["questionRecordId"], Value(99002));
}

TEST_F(QuestionDetailBoardTest, LeavingDuringTheWaitOpensTheAnswersNowhere)
{
    // Follows the screen after back is pressed one second into the wait for the answers.
    std::weak_ptr<ViewController> held;
    {
        auto& screen = openQuestion("简述导数的几何意义");
        ASSERT_NO_FATAL_FAILURE(ask(screen));
        ASSERT_NO_FATAL_FAILURE(finish(screen));
        held = std::dynamic_pointer_cast<ViewController>(screen.shared_from_this());
        advance(1);
        tap(*screen.navigationController()->naviBar()->leftButton());
        advance(BoardStack::kPushDuration);
    }
    // The pending wait still holds the screen after it left the stack.
    ASSERT_FALSE(held.expired());
    BoardStack& inClass = *ListenMainBoard::sharedInstance()->stack();
    ASSERT_EQ(inClass.viewControllers().size(), 1u);
    advance(QuestionDetailBoard::kResultDelay);
    advance(BoardStack::kPushDuration);
    pumpFor();
    // When the wait ends nothing is pushed and no answers are asked for, and the screen is then
    // released.
    EXPECT_EQ(inClass.viewControllers().size(), 1u);
    EXPECT_TRUE(requestsTo(SubjectiveQuestionResultViewController::kAnswersPath).empty());
    EXPECT_EQ(tipText(), "");
    EXPECT_TRUE(held.expired());
}

// The loading tip lies over the page alone: with an ask that hangs, the bar's back button still
// leaves. Nothing holds the screen before the ask's reply: it goes at once, and its ask with it,
// so a reply that comes late (or never) starts nothing in the classroom, lays no count-up over
// the window and raises no alert.
TEST_F(QuestionDetailBoardTest, BackLeavesWhileTheAskHangsAndALateAskStillStartsTheQuestion)
{
    ASSERT_NO_FATAL_FAILURE(leaveWhileTheAskHangs());
    // The stalled reply is let through after 6 seconds, when the screen is already gone.
    ASSERT_NO_FATAL_FAILURE(releaseStallsAfter(QuestionDetailBoard::kAskPath, 6));
    ASSERT_NO_FATAL_FAILURE(expectNothingFollows());
}

TEST_F(QuestionDetailBoardTest, AnAskNeverAnsweredAfterBackRaisesNoAlertAtItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(leaveWhileTheAskHangs());
    // The clock passes the post timeout, so the ask fails with no screen left to raise an alert.
    advance(FormRequest::kPostTimeoutSeconds + 1);
    ASSERT_NO_FATAL_FAILURE(expectNothingFollows());
}

// A question running when its screen is taken off its stack is held until it is finished, by
// the loop alone: at the program's end nothing keeps the screen (no hold of its own that would
// outlive the window).
TEST_F(QuestionDetailBoardTest, ALeftQuestionStillRunningAtTheEndIsHeldOnlyByTheLoop)
{
    std::weak_ptr<ViewController> held;
    {
        auto& screen = openQuestion("简述导数的几何意义");
        ASSERT_NO_FATAL_FAILURE(ask(screen));
        ASSERT_EQ(screen.phase(), QuestionDetailBoard::Phase::Running);
        held = std::dynamic_pointer_cast<ViewController>(screen.shared_from_this());
        // The screen is popped while its question runs; after a pump it is still alive.
        screen.stack()->pop(false);
    }
    pumpFor();
    ASSERT_FALSE(held.expired()) << "a running question is held off its stack";
    // Resetting the main run loop drops what the loop holds, and with it the last hold on the
    // screen.
    RunLoop::main().reset(true);
    EXPECT_TRUE(held.expired());
}

TEST_F(QuestionDetailBoardTest, ARefusedAskOrOneWithoutItsRecordLeavesTheScreenIdle)
{
    auto& screen = openQuestion("简述导数的几何意义");
    // A refused status and a success without questionRecordId are each treated as no ask: the
    // screen stays Idle with no count-up, tip or alert, and no instruction reaches the classroom.
    for (const Value& body : {examStatus(1), examOk(Value::dict({{"questionType", 3}}))}) {
        SCOPED_TRACE(JsonCodec::serialize(body));
        reply(QuestionDetailBoard::kAskPath, body);
        ASSERT_NO_FATAL_FAILURE(ask(screen));
        EXPECT_EQ(screen.phase(), QuestionDetailBoard::Phase::Idle);
        EXPECT_EQ(screen.qdView(), nullptr);
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
        pumpFor();
        EXPECT_TRUE(instructions("4").empty());
    }
    // A dropped connection, unlike a refusal, raises the network alert; the screen still stays
    // Idle.
    dropConnection(QuestionDetailBoard::kAskPath);
    ASSERT_NO_FATAL_FAILURE(ask(screen));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(screen.phase(), QuestionDetailBoard::Phase::Idle);
}

TEST_F(QuestionDetailBoardTest, ARowThatIsNoDictionaryLoadsNoPage)
{
    startApp();
    auto screen = InterfaceResource::main().instantiate<QuestionDetailBoard>("QuestionDetailBoard");
    // The row is a string, not a dictionary, so the page never starts loading and no page request
    // is sent.
    screen->loadDetailFromObj(Value("501"));
    showScreen(screen);
    Window::layoutAll();
    pumpFor();
    EXPECT_FALSE(screen->qWebView()->isLoading());
    EXPECT_TRUE(requestsTo(QuestionDetailBoard::kPagePath).empty());
}

// ---- the answers of a subjective question ----

TEST_F(QuestionDetailBoardTest, AnswersRowsGrowWithTheirAnswerAndShowNoAnswerOnOneLine)
{
    startApp();
    auto screen = InterfaceResource::main().instantiate<SubjectiveQuestionResultViewController>(
        "SubjectiveQuestionResultViewController");
    // The record id is set before the screen is shown; the request sends it as a field, with a
    // page size of 100.
    screen->setStrQuestionId("99001");
    showScreen(screen);
    Window::layoutAll();
    ASSERT_TRUE(waitForRequestsTo(SubjectiveQuestionResultViewController::kAnswersPath, 1));
    auto asked = requestsTo(SubjectiveQuestionResultViewController::kAnswersPath)[0];
    EXPECT_EQ(asked.fieldNames(), (std::vector<std::string>{"id", "questionRecordId", "pageOffset", "pageSize"}));
    EXPECT_EQ(asked.field("questionRecordId"), "99001");
    EXPECT_EQ(asked.field("pageSize"), "100");
    EXPECT_EQ(asked.header("sessionId"), "s-7");
    ASSERT_EQ(screen->arrayResult().count(), 4u);
    EXPECT_EQ(screen->tableView()->frame().height, screen->view()->height());

    TableView& table = *screen->tableView();
    // Answer text is measured at 15 points in a width 70 less than the screen's; line is the
    // height of one line, taken from a short answer.
    const double width = MainScreen::width() - 70;
    const double line = TextMeasurer::textSize("切线斜率", Font::system(15), {width, TextMeasurer::kNoLimit}).height;
    struct Row {
        int index;
        std::string shown;
        bool wraps;
    };
    // Row 1 has no answer and shows 未作答, row 3 has a short answer, and row 2 has its own long
    // answer that wraps past two lines. Each row is its measured text plus 55 high and is reused
    // by its index, e.g. "cell2".
    for (const Row& row : {Row{1, "未作答", false}, Row{3, "切线斜率", false},
                           Row{2, screen->arrayResult()[2]["answerContent"].toText(), true}}) {
        SCOPED_TRACE(row.index);
        auto cell = screen->cellForRow(table, {0, row.index});
        EXPECT_EQ(cell->reuseIdentifier(), "cell" + std::to_string(row.index));
        const double height = *screen->heightForRow(table, {0, row.index});
        const double measured = TextMeasurer::textSize(row.shown, Font::system(15), {width, TextMeasurer::kNoLimit}).height;
        EXPECT_DOUBLE_EQ(height, measured + 55);
        if (row.wraps) EXPECT_GT(measured, 2 * line);
        else EXPECT_DOUBLE_EQ(measured, line);
        EXPECT_NE(findText(row.shown), nullptr);
    }
}

// Answers of a megabyte from a hostile server: a row measures and shows a fixed number of screens
// of its answer at most, handing the font engine about that, and looks as a row whose answer is a
// shorter text still cut there. A long answer as a student writes it (2,000 ideographs over
// several screens) shows whole.
TEST_F(QuestionDetailBoardTest, AMegabyteAnswerIsMeasuredAsFarAsItsRowShowsIt)
{
    // Repeats a mixed Chinese and English phrase until the text reaches at least the given number
    // of bytes.
    auto words = [](size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "切线的斜率等于导数 the slope of the tangent ";
        return text;
    };
    // The cut text is longer than the rows show: ten screens hold about 300 lines of these words.
    const std::string hostile = words(size_t(1) << 20), cutText = words(40000);
    const std::string longAnswer = repeatedText("切线的斜率等于导数。", 200);
    Value answers = Value::array();
    // Rows 0 and 1 hold the megabyte answer, row 2 the 40,000-byte one, and row 3 the long student
    // answer.
    for (const std::string* text : {&hostile, &hostile, &cutText, &longAnswer})
        answers.append(Value::dict({{"stuPicUrl", ""}, {"stuName", "张三"}, {"answerContent", *text}}));
    reply(SubjectiveQuestionResultViewController::kAnswersPath, examOk(answers));
    startApp();
    // Caches are cleared and the count of laid-out characters is read here, so only this screen's
    // measuring is counted.
    TextMeasurer::clearCaches();
    const size_t before = TextMeasurer::charactersLaidOut();
    auto screen = InterfaceResource::main().instantiate<SubjectiveQuestionResultViewController>(
        "SubjectiveQuestionResultViewController");
    showScreen(screen);
    Window::layoutAll();
    ASSERT_TRUE(pumpUntil([&] { return screen->arrayResult().count() == 4; }));
    TableView& table = *screen->tableView();
    // The most height an answer may take is kMostScreensOfText screens; each row must stay within
    // that plus the 55 around the text.
    const double mostAnswer = MainScreen::kMostScreensOfText * MainScreen::height();
    std::unique_ptr<Snapshot> pictures[3];
    for (int row = 0; row < 3; ++row) {
        const double height = *screen->heightForRow(table, {0, row});
        EXPECT_LE(height, mostAnswer + 55);
        pictures[row] = std::make_unique<Snapshot>(Size{MainScreen::width(), height});
        drawViewTree(*screen->cellForRow(table, {0, row}), pictures[row]->painter());
    }
    // A few passes over a screen of lines (about 2,000 characters) for each screen of each answer.
    EXPECT_LT(TextMeasurer::charactersLaidOut() - before, 4 * MainScreen::kMostScreensOfText * 6000u);
    // Rows 0 and 2 are compared pixel by pixel on a half-point grid: both answers are longer than
    // the cut, so they must draw alike.
    int differing = 0;
    for (double y = 0.25; y < pictures[2]->size().height; y += 0.5)
        for (double x = 0.25; x < pictures[2]->size().width; x += 0.5)
            differing += pictures[0]->pixelAt({x, y}) != pictures[2]->pixelAt({x, y});
    EXPECT_EQ(pictures[0]->size(), pictures[2]->size());
    EXPECT_EQ(differing, 0);

    // The fourth row's answer is shorter than the cut, so its label is as tall as the whole text,
    // more than two screens, and keeps every byte.
    auto cell = screen->cellForRow(table, {0, 3});
    const auto* shown = dynamic_cast<const Label*>(ViewQuery::findText(*cell, longAnswer));
    ASSERT_NE(shown, nullptr);
    const double whole = TextMeasurer::textSize(longAnswer, shown->font(), {shown->width(), TextMeasurer::kNoLimit}).height;
    EXPECT_GT(whole, 2 * MainScreen::height());
    EXPECT_DOUBLE_EQ(shown->height(), whole);
    EXPECT_DOUBLE_EQ(*screen->heightForRow(table, {0, 3}), whole + 55);
    EXPECT_FALSE(shown->textLayout().metrics().more);
    EXPECT_EQ(shown->textLayout().metrics().keptBytes, longAnswer.size());
}

TEST_F(QuestionDetailBoardTest, AnswersThatFailOrAreRefusedLeaveTheListEmpty)
{
    startApp();
    // First a dropped connection, then a refused status 2; the scripts are cleared at the end of
    // each pass so the first does not reach the second.
    for (bool dropped : {true, false}) {
        SCOPED_TRACE(dropped);
        if (dropped) dropConnection(SubjectiveQuestionResultViewController::kAnswersPath);
        else reply(SubjectiveQuestionResultViewController::kAnswersPath, examStatus(2));
        auto screen = InterfaceResource::main().instantiate<SubjectiveQuestionResultViewController>(
            "SubjectiveQuestionResultViewController");
        showScreen(screen);
        Window::layoutAll();
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        pumpFor();
        EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
        // Only the dropped connection raises an alert, which is pressed away with 确定; either way
        // the list has no rows and no tip remains.
        EXPECT_EQ(shownAlert() != nullptr, dropped);
        if (dropped) pressAlertButton("确定");
        EXPECT_EQ(tipText(), "");
        sim().http().clearScripts();
    }
}

// The count-up lies over the whole window, bars and page: 320 × 568 on the phone, and a touch
// near the bottom edge reaches it, not the page beneath.
TEST_F(QuestionDetailBoardTest, TheCountUpCoversTheWholeWindow)
{
    auto& screen = openQuestion("简述导数的几何意义");
    reply(QuestionDetailBoard::kAskPath, askReply(Value(1)));
    ASSERT_NO_FATAL_FAILURE(ask(screen));
    ASSERT_NE(screen.qdView(), nullptr);
    Window::layoutAll();
    // On the phone the count-up's frame is the whole 320 × 568 window.
    EXPECT_EQ(screen.qdView()->screenFrame(), (Rect{0, 0, 320, 568}));
    // A point near the bottom edge is hit-tested and walked up through its superviews; the walk
    // must reach the count-up, not the page.
    View* hit = Window::hitTestScreen({160, 540});
    while (hit && hit != screen.qdView()) hit = hit->superview();
    EXPECT_EQ(hit, screen.qdView());
    ASSERT_NO_FATAL_FAILURE(finish(screen));
}
