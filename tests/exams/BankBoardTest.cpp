/*
 * Runs each bank case twice through one parameter, once for the test bank and once for the
 * question bank, whose shared behaviour and differences the cases pin down. Every case starts a
 * class through the harness, opens a bank from the in-class tab bar, and drives it only by taps,
 * held or scripted simulator replies and the test clock. Requests are checked through the
 * simulator's record of what was sent and, in the first case, through the client's debug log, read
 * for send order. A last fixture without a parameter covers the test bank's folder signal on its
 * own.
 */
#include "ExamsHarness.h"

#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ToastCenter.h"

#include <regex>

using namespace examtest;

namespace {

// The bank's requests in the order the client sent them (its debug log): tags only.
std::vector<int> sentTags(const std::string& log, const BankKind& kind)
{
    static const std::regex line(R"(request \S*?/(app/[^\s?]*)\S* tag (\d+):)");
    std::vector<int> tags;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[1].str();
        // Only the catalogue and this kind's three paths are kept; other requests in the log are
        // dropped.
        for (const char* mine : {AppHarness::kCatalogue, kind.classPath, kind.schoolPath, kind.myPath})
            if (path == mine) tags.push_back(std::stoi((*it)[2].str()));
    }
    return tags;
}

size_t shownRows(TableView& table)
{
    size_t rows = 0;
    // Sums rows over every section, where the checks elsewhere read only section 0.
    for (int s = 0; s < table.numberOfSections(); ++s) rows += static_cast<size_t>(table.numberOfRows(s));
    return rows;
}

}  // namespace

class BankBoardTest : public ExamsTest, public testing::WithParamInterface<bool> {
protected:
    bool tests() const { return GetParam(); }
    // true selects TestBoard's kind and false QuestionBoard's, so every path and title follows the
    // parameter.
    const BankKind& kind() const { return tests() ? TestBoard::kKind : QuestionBoard::kKind; }
    std::string pane(int i) const { return kind().paneTitles[i]; }
};

// The names make each run read as Tests or Questions instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Twins, BankBoardTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Tests" : "Questions"; });

TEST_P(BankBoardTest, FirstShowAsksForTheCatalogueThenTheLessonListAndTheSchoolListAfterTheCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    // The catalogue reply is held so the test can see what goes out before it comes back.
    sim().http().script(kCatalogue, SimScript::stalled());
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    tapAt(tests() ? kTestTabX : kQuestionTabX, kTabY);
    ASSERT_TRUE(waitForRequestsTo(kind().classPath, 1));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kCatalogue) == 1; }));
    // Extra pumping gives a premature school request time to show before asserting there is none.
    pumpFor();
    EXPECT_TRUE(requestsTo(kind().schoolPath).empty());
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(kind().schoolPath, 1));
    std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);
    // The three tags in send order, as the test's name gives it: catalogue, lesson list, then the
    // school list once the catalogue reply was let go.
    EXPECT_EQ(sentTags(log, kind()), (std::vector<int>{9531, 9527, 9529})) << log;

    auto lessonList = requestsTo(kind().classPath)[0];
    EXPECT_EQ(lessonList.fieldNames(), (std::vector<std::string>{"id", "courseId", "courseSchedId"}));
    // Matches the lesson(12) the class was started with.
    EXPECT_EQ(lessonList.field("courseSchedId"), "12");
    // Only the test bank sends the session header on its lesson list.
    EXPECT_EQ(lessonList.hasHeader("sessionId"), tests());
    auto school = requestsTo(kind().schoolPath)[0];
    EXPECT_EQ(school.fieldNames(), (std::vector<std::string>{"id", "pageOffset", "pageSize", "priSubject", "subSubject"}));
    EXPECT_EQ(school.field("pageOffset"), "0");
    EXPECT_EQ(school.field("pageSize"), "100");
    // "02" is the subject that SetUp writes into the user's own record.
    EXPECT_EQ(school.field("priSubject"), "02");
    EXPECT_EQ(school.field("subSubject"), "0201");
    EXPECT_EQ(school.header("sessionId"), "s-7");
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    BankBoard& bank = *bankOf(tests());
    EXPECT_EQ(bank.table1()->numberOfRows(0), 3);
    EXPECT_EQ(bank.arraySchool().count(), 3u);
    // The "mine" list is asked for only when its pane is shown.
    EXPECT_TRUE(requestsTo(kind().myPath).empty());
}

TEST_P(BankBoardTest, PaneSwitchesAskAsEachTwinDoes)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    BankBoard& bank = openBank(tests());
    // Requests (lesson, mine, school) that each switch adds, in turn.
    struct Step {
        int pane;
        int lesson, mine, school;
    };
    // The question bank asks again for the lesson and school lists on each return to their panes;
    // the test bank asks once.
    const bool refetch = !tests();
    // Panes 1, 2 and 0 are visited twice. Mine is asked only on the first visit to pane 1, so the
    // fourth step adds nothing; for questions, pane 2 adds one school request each time.
    const Step steps[] = {
        {1, 0, 1, 0}, {2, 0, 0, refetch}, {0, refetch, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, refetch}, {0, refetch, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pane);
        // Counts are taken before each switch so the checks are deltas, not totals.
        const size_t lesson = requestsTo(kind().classPath).size(), mine = requestsTo(kind().myPath).size(),
                     school = requestsTo(kind().schoolPath).size();
        selectPane(pane(step.pane));
        pumpFor();
        EXPECT_EQ(requestsTo(kind().classPath).size(), lesson + step.lesson);
        EXPECT_EQ(requestsTo(kind().myPath).size(), mine + step.mine);
        EXPECT_EQ(requestsTo(kind().schoolPath).size(), school + step.school);
        // Each table is hidden exactly when another pane is selected; the filter shows only with
        // pane 2.
        EXPECT_FALSE(bank.table1()->isHidden() != (step.pane != 0));
        EXPECT_FALSE(bank.table2()->isHidden() != (step.pane != 1));
        EXPECT_FALSE(bank.table3()->isHidden() != (step.pane != 2));
        EXPECT_FALSE(bank.viFilter()->isHidden() != (step.pane != 2));
    }
    auto mine = requestsTo(kind().myPath)[0];
    EXPECT_EQ(mine.fieldNames(), (std::vector<std::string>{"id", "pageOffset", "pageSize"}));
    EXPECT_EQ(mine.field("pageOffset"), "0");
    EXPECT_EQ(mine.field("pageSize"), "100");
    EXPECT_EQ(mine.header("sessionId"), "s-7");
}

// Whatever a list's reply says, the tip on screen goes with it.
TEST_P(BankBoardTest, AListReplyTakesDownTheTipOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    openBank(tests());
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    // The mine list answers STATUS 2, held at first so a tip can come up while it is pending.
    sim().http().script(kind().myPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(
                                           R"({"STATUS":2,"ERRMSG":"没有数据"})"))
                                           .stallFirst());
    selectPane(pane(1));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kind().myPath) == 1; }));
    // A tip that came up while the list was on its way.
    ToastCenter::shared().showMessage("稍候");
    ASSERT_EQ(tipText(), "稍候");
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
    // After the reply, whatever its status, the tip is gone.
    EXPECT_EQ(tipText(), "");
}

TEST_P(BankBoardTest, AFolderStartsClosedAndItsHeaderOpensAndClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    BankBoard& bank = openBank(tests());
    selectPane(pane(1));
    // The mine list holds two folders once its reply is handled.
    ASSERT_TRUE(pumpUntil([&] { return bank.arrayMine().count() == 2 && repliesHandled(); }));
    TableView& table = *bank.table2();
    auto header = [&](int section) { return bank.viewForHeader(table, section); };
    auto arrowOf = [&](int section) {
        auto made = header(section);
        // The arrow is the header's last subview and the folder icon its first.
        auto* arrow = dynamic_cast<ImageView*>(made->subviews().back().get());
        return arrow && arrow->image() ? arrow->image()->name() : std::string();
    };
    EXPECT_EQ(table.numberOfRows(0), 0);
    // A closed folder shows "arrow_up" and an open one "arrow_down".
    EXPECT_EQ(arrowOf(0), "arrow_up");
    // A header is made anew on each ask: keep this one while its icon is looked at.
    auto firstHeader = header(0);
    auto* folderIcon = dynamic_cast<ImageView*>(firstHeader->subviews().front().get());
    ASSERT_NE(folderIcon, nullptr);
    EXPECT_EQ(folderIcon->contentMode(), tests() ? ContentMode::Center : ContentMode::ScaleToFill);
    // Each header's tag is its section number.
    EXPECT_EQ(header(1)->tag(), 1);

    const std::string folder = tests() ? "常用测验" : "课堂讨论";
    const std::string first = tests() ? "函数的单调性" : "举例说明极限的应用";
    // Layout runs around each tap so the table's rows and texts reflect the toggled folder.
    Window::layoutAll();
    ASSERT_NE(tapText(folder), nullptr);
    Window::layoutAll();
    EXPECT_EQ(table.numberOfRows(0), 3);
    EXPECT_EQ(arrowOf(0), "arrow_down");
    EXPECT_NE(findText(first), nullptr);
    ASSERT_NE(tapText(folder), nullptr);
    Window::layoutAll();
    EXPECT_EQ(table.numberOfRows(0), 0);
    EXPECT_EQ(findText(first), nullptr);
    // Opening and closing a folder sends no further mine request.
    EXPECT_EQ(requestsTo(kind().myPath).size(), 1u);
    // The header opens folders itself: nothing asks for a folder's own list.
    EXPECT_TRUE(requestsTo(TestBoard::kExpandPath).empty());
}

TEST_P(BankBoardTest, AStatusOtherThanZeroShowsNoMessageAndKeepsTheLists)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    BankBoard& bank = openBank(tests());
    selectPane(pane(2));
    pumpFor();
    // The school pane holds three rows from the reply openBank waited for.
    const size_t schoolRows = shownRows(*bank.table3());
    ASSERT_EQ(schoolRows, 3u);
    // Status 2, then 1: neither shows a tip, an alert or the server's ERRMSG.
    for (int value : {2, 1}) {
        SCOPED_TRACE(value);
        // The reply is queued before the tap so the request the tap makes gets it.
        reply(kind().schoolPath, examStatus(value));
        const size_t before = requestsTo(kind().schoolPath).size();
        tap(*bank.filter().btnSub()[0]);
        ASSERT_TRUE(waitForRequestsTo(kind().schoolPath, before + 1));
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(findText("服务器说明"), nullptr);
        // The question bank emptied its school pane at the tap and shows it so; the test bank
        // keeps its rows.
        Window::layoutAll();
        // After the tap, the question bank shows 0 school rows and the test bank still 3; the
        // lesson list stays at 3 in both.
        EXPECT_EQ(shownRows(*bank.table3()), tests() ? schoolRows : 0u);
        EXPECT_EQ(bank.arrayClass().count(), 3u);
    }
}

TEST_P(BankBoardTest, ATappedRecordReachesTheRunScreenWholeOnTheInClassStack)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    BankBoard& bank = openBank(tests());
    const Value& row = bank.arrayClass()[1];
    // A key added before opening lets the test see that the run screen holds this same object, not
    // a rebuilt copy.
    row.set("extra", Value::dict({{"kept", "yes"}}));
    const std::string name = row["name"].toText();
    // The run screen must be pushed onto the in-class stack, not another one.
    BoardStack* inClass = ListenMainBoard::sharedInstance()->stack();
    if (tests()) {
        auto& screen = openRow<TestDetailBoard>(name);
        EXPECT_TRUE(screen.testObj().sameObject(row));
        EXPECT_EQ(screen.navigationController(), inClass);
    } else {
        auto& screen = openRow<QuestionDetailBoard>(name);
        EXPECT_TRUE(screen.questionObj().sameObject(row));
        EXPECT_EQ(screen.navigationController(), inClass);
    }
    // The added key is still there after the screen took the row.
    EXPECT_EQ(row["extra"]["kept"].toText(), "yes");
}

TEST_P(BankBoardTest, ALateSchoolListForASubSubjectLeftIsNotShownButTheLatestIs)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    // The first school reply, held, carries one row named "旧的".
    Value former = examOk(Value::dict({{kind().listKey, Value::array({Value::dict({{"id", 1}, {"name", "旧的"}})})}}));
    sim().http().script(kind().schoolPath, SimScript::replyWith(SimReply::json(JsonCodec::serialize(former))).stallFirst());
    tapAt(tests() ? kTestTabX : kQuestionTabX, kTabY);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kind().schoolPath) == 1; }));
    BankBoard& bank = *bankOf(tests());
    selectPane(pane(2));
    pumpFor();
    const size_t before = requestsTo(kind().schoolPath).size();
    // The sub-subject tap sends a second school request, answered at once with three rows while
    // the first stays held.
    tap(*bank.filter().btnSub()[1]);
    ASSERT_TRUE(waitForRequestsTo(kind().schoolPath, before + 1));
    ASSERT_TRUE(pumpUntil([&] { return bank.arraySchool().count() == 3; }));
    // The stale reply is let go only after the latest is shown; it must not replace it.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && sim().http().stalledCount() == 0; }));
    pumpFor();
    ASSERT_EQ(bank.arraySchool().count(), 3u);
    EXPECT_NE(bank.arraySchool()[0]["name"].toText(), "旧的");
}

// The test bank's folder signal, which no view sends: its request goes out, its reply changes
// nothing.
class TestBankTest : public ExamsTest {};

// The signal is sent straight to the board; its request carries the first folder's id as tagId.
TEST_F(TestBankTest, TheExpandSignalAsksForTheFolderAndItsReplyChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    auto& bank = dynamic_cast<TestBoard&>(openBank(true));
    ASSERT_NE(tapText(TestBoard::kKind.paneTitles[1]), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bank.arrayMine().count() == 2 && repliesHandled(); }));
    // A JSON snapshot of the folders, so any change in content is caught.
    const std::string before = JsonCodec::serialize(bank.arrayMine());
    // A reply with a new item is queued; the board must still leave its folders as they were.
    reply(TestBoard::kExpandPath, examOk(Value::array({Value::dict({{"id", 9}, {"name", "另一个"}})})));
    bank.sendUISignal(TestBoard::EXPAND(), bank.arrayMine()[0]);
    ASSERT_TRUE(waitForRequestsTo(TestBoard::kExpandPath, 1));
    auto asked = requestsTo(TestBoard::kExpandPath)[0];
    EXPECT_EQ(asked.fieldNames(), (std::vector<std::string>{"id", "tagId", "pageOffset", "pageSize"}));
    EXPECT_EQ(asked.field("tagId"), bank.arrayMine()[0]["id"].toText());
    EXPECT_EQ(asked.field("pageSize"), "100");
    EXPECT_EQ(asked.header("sessionId"), "s-7");
    pumpFor();
    EXPECT_EQ(JsonCodec::serialize(bank.arrayMine()), before);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(tipText(), "");
}
