// The question bank, a question's run and answers, and the question history.
#include "sweep/SweepFixture.h"

#include "exams/ExamsHarness.h"

#include "core/shell/MainBoard.h"
#include "exams/HQClassDetailBoard.h"
#include "exams/HistoryListBoard.h"
#include "exams/HistoryQuestionBoard.h"

using namespace platform;
using examtest::ExamsTest;
using examtest::kQuestionTabX;
using examtest::kTabY;

namespace {

// This is the course record given to HQClassDetailBoard before it is pushed.
const Value kQuestionCourse = Value::dict({{"courseId", 301}, {"courseName", "高等数学"}});
// A question of the lesson's list of the sample school.
constexpr const char* kQuestion = "简述导数的几何意义";

// Follows the same pattern as the other sweeps: the using-declarations make the exam harness
// helpers public for the rows' lambdas.
class QuestionSweep : public SweepFixture<QuestionSweep, ExamsTest> {
public:
    using ExamsTest::advance;
    using ExamsTest::openBank;
    using ExamsTest::openRow;
    using ExamsTest::pressRightButton;
    using ExamsTest::pumpUntil;
    using ExamsTest::repliesHandled;
    using ExamsTest::selectPane;
    using ExamsTest::startApp;
    using ExamsTest::startInClass;
    using ExamsTest::tapAt;
    using ExamsTest::tapText;
    using ExamsTest::visibleScreen;

    bool inFront(const std::string& screenClass) const
    {
        // False when no screen is visible. Otherwise it compares the screen's class name exactly.
        return visibleScreen() && visibleScreen()->className() == screenClass;
    }
    // The question bank's tab is the one shown.
    bool bankShown() const
    {
        // The false flag is the same one openQuestionBank passes to openBank. The check needs both
        // the bank's view on screen and ListenMainBoard in front, so a bank left behind a pushed
        // screen fails it.
        BankBoard* bank = bankOf(false);
        return bank && bank->view()->isShownOnScreen() && inFront("ListenMainBoard");
    }
    // Null whenever the screen in front is not a question page.
    QuestionDetailBoard* question() const { return dynamic_cast<QuestionDetailBoard*>(visibleScreen()); }

    void openQuestionBank()
    {
        ASSERT_NO_FATAL_FAILURE(startInClass());
        // openBank needs the class started first, which the wrapped startInClass ensures.
        openBank(false);
    }
    void openQuestion()
    {
        ASSERT_NO_FATAL_FAILURE(openQuestionBank());
        openRow<QuestionDetailBoard>(kQuestion);
        // The row must have opened a question page. Otherwise the later pressRightButton calls
        // would reach a null screen.
        ASSERT_NE(question(), nullptr);
    }
    // The main screen up, the replies of its start handled (its day's reply takes any tip away).
    void launch()
    {
        startApp();
        // Waiting for every start reply here keeps the day's reply from clearing a tip that the
        // swept request shows later.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    // A screen made from "Main" and pushed on the main stack, as its opener does.
    template <class T>
    void push(const char* identifier, const std::function<void(T&)>& input = {})
    {
        // The identifier is both the name in the "Main" resource and the text streamed into a
        // failed assert.
        auto screen = InterfaceResource::main().instantiate<T>(identifier);
        ASSERT_NE(screen, nullptr) << identifier;
        // The optional input fills the screen in before it is pushed, so its first request already
        // carries those values.
        if (input) input(*screen);
        MainBoard::sharedInstance()->stack()->push(screen, false);
        Window::layoutAll();
    }
};

// The bank never shows `ERRMSG`; it stays in front whatever comes.
SweepShown bank(QuestionSweep& t, SweepFault fault)
{
    // Status 2 and success both expect nothing here, since no case shows a tip on the bank.
    return SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::nothing())
        .also("the bank stays in front", [&t] { return t.bankShown(); });
}

// The history lists: "没有更多查询结果" for `STATUS` 2; the result screens show nothing then.
SweepShown history(QuestionSweep& t, SweepFault fault, const std::string& screen, bool isList)
{
    // Only a list shows the no-more tip for Status 2. For the result screens, Status 2 expects
    // nothing, like success.
    SweepShown onStatus2 = isList ? SweepShown::tip(HistoryListBoard::kNoMoreTip) : SweepShown::nothing();
    return SweepShown::alertOnFailureOnly(fault, onStatus2, SweepShown::nothing())
        .also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
}

const std::vector<QuestionSweep::Row>& questionRows()
{
    static const std::vector<QuestionSweep::Row> rows{
        {
            .screen = "QuestionBoard",
            .path = "app/question/get_course_question.action",
            .reach = [](QuestionSweep& t) { t.startInClass(); },
            .trigger = [](QuestionSweep& t) { t.tapAt(kQuestionTabX, kTabY); },
            .shows = bank,
        },
        {
            // Asked once the catalogue has answered.
            .screen = "QuestionBoard",
            .path = "app/question/get_school_question.action",
            .reach = [](QuestionSweep& t) { t.startInClass(); },
            .trigger = [](QuestionSweep& t) { t.tapAt(kQuestionTabX, kTabY); },
            .shows = bank,
        },
        {
            .screen = "QuestionBoard",
            .path = "app/question/get_question_by_tag.action",
            .reach = [](QuestionSweep& t) { t.openQuestionBank(); },
            .trigger = [](QuestionSweep& t) { t.selectPane(QuestionBoard::kKind.paneTitles[1]); },
            .shows = bank,
        },
        {
            // The question's page: whatever its load meets changes nothing on the screen.
            .screen = "QuestionDetailBoard",
            .path = "app/question/teacher_get_question_detail.action",
            .reach = [](QuestionSweep& t) { t.openQuestionBank(); },
            .trigger =
                [](QuestionSweep& t) {
                    ASSERT_NE(t.tapText(kQuestion), nullptr);
                    // Waiting out the push means the question page is in front before shows checks
                    // it.
                    t.advance(BoardStack::kPushDuration);
                },
            .shows =
                [](QuestionSweep& t, SweepFault) {
                    return SweepShown::nothing().also("the question stays in front",
                                                      [&t] { return t.inFront("QuestionDetailBoard"); });
                },
        },
        {
            // A refused or failed ask leaves the screen idle; one that reads as accepted runs.
            .screen = "QuestionDetailBoard",
            .path = "app/question/teacher_send_question_ask.action",
            .reach = [](QuestionSweep& t) { t.openQuestion(); },
            .trigger = [](QuestionSweep& t) { t.pressRightButton(*t.question()); },
            .shows =
                [](QuestionSweep& t, SweepFault fault) {
                    SweepShown shown =
                        SweepShown::alertOnFailureOnly(fault, SweepShown::nothing(), SweepShown::anything());
                    // Faults that read as success may start the run, so only the others require
                    // the Idle phase.
                    if (!sweepFaultReadsAsSuccess(fault))
                        shown.also("the question stays idle", [&t] {
                            return t.question() && t.question()->phase() == QuestionDetailBoard::Phase::Idle;
                        });
                    return shown;
                },
            // The page's pictures may still be coming in meanwhile.
            .mayChange = {"Library/Caches/WebImageCache/"},
        },
        {
            .screen = "SubjectiveQuestionResultViewController",
            .path = "app/question/get_question_answer_list.action",
            .reach = [](QuestionSweep& t) { t.launch(); },
            .trigger =
                [](QuestionSweep& t) {
                    // The question id is set before the push, so the answer list is asked for that
                    // question.
                    t.push<SubjectiveQuestionResultViewController>(
                        "SubjectiveQuestionResultViewController",
                        [](auto& screen) { screen.setStrQuestionId("99001"); });
                },
            .shows = [](QuestionSweep& t,
                        SweepFault fault) { return history(t, fault, "SubjectiveQuestionResultViewController", false); },
        },
        {
            .screen = "HistoryQuestionBoard",
            .path = "app/question/get_course_list4_question_record.action",
            .reach = [](QuestionSweep& t) { t.launch(); },
            .trigger = [](QuestionSweep& t) { t.push<HistoryQuestionBoard>("HistoryQuestionBoard"); },
            .shows = [](QuestionSweep& t, SweepFault fault) { return history(t, fault, "HistoryQuestionBoard", true); },
        },
        {
            .screen = "HQClassDetailBoard",
            .path = "app/question/get_question_record_by_course_id.action",
            .reach = [](QuestionSweep& t) { t.launch(); },
            .trigger =
                [](QuestionSweep& t) {
                    t.push<HQClassDetailBoard>("HQClassDetailBoard", [](auto& screen) { screen.setDict(kQuestionCourse); });
                },
            .shows = [](QuestionSweep& t, SweepFault fault) { return history(t, fault, "HQClassDetailBoard", true); },
        },
        {
            .screen = "HistoryQuestionDetailBoard",
            .path = "app/question/get_question_result_detail.action",
            .reach = [](QuestionSweep& t) { t.launch(); },
            .trigger =
                [](QuestionSweep& t) {
                    t.push<HistoryQuestionDetailBoard>("HistoryQuestionDetailBoard", [](auto& screen) {
                        // The record id is the only input this result screen is given.
                        screen.setDict(Value::dict({{"questionRecordId", 7001}}));
                    });
                },
            .shows = [](QuestionSweep& t,
                        SweepFault fault) { return history(t, fault, "HistoryQuestionDetailBoard", false); },
        },
    };
    return rows;
}

// Hands questionRows to the sweep for QuestionSweep.
SWEEP_ROWS(QuestionSweep, questionRows);

}  // namespace
