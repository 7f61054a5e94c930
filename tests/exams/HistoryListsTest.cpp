// The four history lists and the requests of all six history screens, against the sample
// school's fixtures.
#include "exams/HistoryScreensHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/BaseBoard.h"
#include "core/ReplyHandler.h"
#include "exams/HQClassDetailBoard.h"
#include "exams/HQClassDetailCell.h"
#include "exams/HTClassDetailBoard.h"
#include "exams/HTClassDetailCell.h"
#include "exams/HistoryListBoard.h"
#include "exams/HistoryQuestionBoard.h"
#include "exams/HistoryQuestionCell.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/HistoryTestBoard.h"
#include "exams/HistoryTestCell.h"
#include "exams/HistoryTestDetailBoard.h"
#include "platform/ui/Button.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/TableView.h"

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Given to both class detail screens: 301 becomes their courseId field and 高等数学 their title.
const Value kCourse = Value::dict({{"courseId", 301}, {"courseName", "高等数学"}});

struct ScreenCase {
    const char* identifier;
    const char* path;
    double delay;        // before the request goes
    bool isList;
    Fields fields;       // after `id`
    const char* title;
};

// The six screens in their order in the app; only HistoryTestDetailBoard waits 3.0 s of test clock
// before its request.
const ScreenCase kScreens[] = {
    {"HistoryTestBoard", HistoryTestBoard::kPath, 0, true, {}, "历史测验"},
    {"HTClassDetailBoard", HTClassDetailBoard::kPath, 0, true, {{"courseId", "301"}}, "高等数学"},
    {"HistoryTestDetailBoard", HistoryTestDetailBoard::kPath, 3.0, false, {{"examRecordId", "9001"}}, "测验情况"},
    {"HistoryQuestionBoard", HistoryQuestionBoard::kPath, 0, true, {}, "历史提问"},
    {"HQClassDetailBoard", HQClassDetailBoard::kPath, 0, true, {{"courseId", "301"}}, "高等数学"},
    {"HistoryQuestionDetailBoard", HistoryQuestionDetailBoard::kPath, 0, false, {{"questionRecordId", "7001"}},
     "答题情况"},
};

class HistoryListsTest : public HistoryScreensHarness {
protected:
    // Opens the screen with the input its opener gives and lets its request go.
    BaseBoard& openCase(const ScreenCase& c)
    {
        // Each cast matches at most one screen type; the two first lists get no input.
        // HTClassDetailBoard takes setDictTest, the others setDict.
        auto input = [&](BaseBoard& screen) {
            if (auto* s = dynamic_cast<HTClassDetailBoard*>(&screen)) s->setDictTest(kCourse);
            if (auto* s = dynamic_cast<HQClassDetailBoard*>(&screen)) s->setDict(kCourse);
            if (auto* s = dynamic_cast<HistoryTestDetailBoard*>(&screen)) s->setDict(Value::dict({{"examRecordId", 9001}}));
            if (auto* s = dynamic_cast<HistoryQuestionDetailBoard*>(&screen))
                s->setDict(Value::dict({{"questionRecordId", 7001}}));
        };
        BaseBoard& screen = open<BaseBoard>(c.identifier, input);
        // Advancing by the case's delay lets a delayed screen send; for the others this is 0.
        advance(c.delay);
        EXPECT_TRUE(waitForRequestsTo(c.path, 1)) << c.identifier;
        return screen;
    }

    static int rowCount(BaseBoard& screen)
    {
        // -1 tells a screen without a table apart from an empty one.
        return screen.myTableView ? screen.myTableView->numberOfRows(0) : -1;
    }
};

TEST_F(HistoryListsTest, EachScreenAsksWithTheUsersIdItsFieldAndTheSession)
{
    // closeAll after each case keeps later screens from adding to the request counts.
    for (const ScreenCase& c : kScreens) {
        BaseBoard& screen = openCase(c);
        EXPECT_EQ(screen.title(), c.title);
        std::vector<schoolsim::SimRequest> sent = requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u) << c.identifier;
        // id comes first, then the case's fields: HTClassDetailBoard expects {id, kUserId} then
        // {courseId, "301"}, in this order, since vectors compare in order.
        Fields expected{{"id", kUserId}};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(sent[0].fields, expected) << c.identifier;
        bool session = false;
        // Any header named sessionId with the harness's session value will do.
        for (const auto& [name, value] : sent[0].headers) session = session || (name == "sessionId" && value == kSessionId);
        EXPECT_TRUE(session) << c.identifier;
        EXPECT_EQ(tipText(), "") << c.identifier;   // no loading tip
        closeAll();
    }
}

TEST_F(HistoryListsTest, RowsShowTheRecordsTexts)
{
    struct Case {
        const char* identifier;
        double rowHeight;
        bool separators;
        int rows;
        int row;
        std::vector<std::string> texts;
    } cases[] = {
        {"HistoryTestBoard", 86, true, 3, 0, {"高等数学", "MATH-101", "已测验4套"}},
        {"HistoryTestBoard", 86, true, 3, 2, {"计算机基础", "CS-110", "已测验1套"}},
        {"HTClassDetailBoard", 90, false, 4, 0, {"第一章 极限", "最高:98", "最低:45", "平均:76.5", "共10道题"}},
        {"HTClassDetailBoard", 90, false, 4, 2, {"期中测验", "最高:95", "最低:38", "平均:70.2", "共20道题"}},
        {"HistoryQuestionBoard", 95, false, 3, 0, {"高等数学", "MATH-101", "已经提问6次"}},
        {"HQClassDetailBoard", 125, true, 3, 0,
         {"极限的定义", "2026-03-02 09:15", "正确率50%", "正确:7人", "错误:5人", "未做:2人"}},
        {"HQClassDetailBoard", 125, true, 3, 1,
         {"导数的几何意义", "2026-03-09 10:05", "正确率85.5%", "正确:12人", "错误:2人", "未做:0人"}},
    };
    // Each case finds its screen by identifier, and every identifier here appears once in
    // kScreens.
    for (const Case& c : cases) {
        const ScreenCase* screenCase = nullptr;
        for (const ScreenCase& s : kScreens)
            if (std::string(s.identifier) == c.identifier) screenCase = &s;
        BaseBoard& screen = openCase(*screenCase);
        TableView& table = *screen.myTableView;
        ASSERT_EQ(table.numberOfRows(0), c.rows) << c.identifier;
        EXPECT_EQ(table.rectForRow({0, c.row}).height, c.rowHeight) << c.identifier;
        EXPECT_EQ(table.separatorStyle() == SeparatorStyle::SingleLine, c.separators) << c.identifier;
        // The row is scrolled to the top and laid out so the table has a cell for it.
        table.scrollToRow({0, c.row}, ScrollPosition::Top, false);
        Window::layoutAll();
        TableViewCell* cell = table.cellForRow({0, c.row});
        ASSERT_NE(cell, nullptr) << c.identifier;
        // The cell's texts, compared in order.
        EXPECT_EQ(textsIn(*cell), c.texts) << c.identifier << " row " << c.row;
        closeAll();
    }
}

TEST_F(HistoryListsTest, RowsOfTheirOwnDesignSpanTheScreenAndTheTestsTagTakesNoTouches)
{
    const double w = MainScreen::width();
    // Cells are built outside any table and filled by hand.
    HTClassDetailCell test;
    test.loadContent(Value::dict({{"examName", "期中测验"}, {"questionNum", 20}}));
    EXPECT_FALSE(test.name->isUserInteractionEnabled());
    EXPECT_EQ(test.name->title(), "期中测验");
    ASSERT_NE(test.name->backgroundImage(), nullptr);
    EXPECT_TRUE(test.name->backgroundImage()->isStretchable());
    // The count's right edge sits 30 points in from the screen's edge.
    EXPECT_EQ(test.totel->frame().maxX(), w - 30);
    HistoryQuestionCell course;
    HQClassDetailCell question;
    // The three cell types share a bottom view spanning the full width; HistoryTestCell has none.
    for (HistoryCell* cell : std::initializer_list<HistoryCell*>{&test, &course, &question}) {
        ASSERT_NE(cell->viBottom(), nullptr) << cell->className();
        EXPECT_EQ(cell->viBottom()->frame().x, 0) << cell->className();
        EXPECT_EQ(cell->viBottom()->frame().width, w) << cell->className();
    }
    EXPECT_EQ(HistoryTestCell().viBottom(), nullptr);
}

TEST_F(HistoryListsTest, NoDataGivesTheTipOnTheListsAndNothingOnTheResults)
{
    for (const ScreenCase& c : kScreens) {
        // STATUS 2 with one empty record: lists show the no-more tip and zero rows, result screens
        // add nothing to their scroll view.
        reply(c.path, Value::dict({{"STATUS", 2}, {"result", Value::array({Value::dict()})}}));
        BaseBoard& screen = openCase(c);
        EXPECT_EQ(tipText(), c.isList ? HistoryListBoard::kNoMoreTip : "") << c.identifier;
        if (c.isList) {
            EXPECT_EQ(rowCount(screen), 0) << c.identifier;
        } else {
            EXPECT_TRUE(screen.myScrollView->subviews().empty()) << c.identifier;
        }
        EXPECT_EQ(shownAlert(), nullptr) << c.identifier;
        closeAll();
    }
}

TEST_F(HistoryListsTest, OtherStatusesShowNothing)
{
    // STATUS 1 with a message: no tip, no alert and no rows.
    reply(HistoryTestBoard::kPath, Value::dict({{"STATUS", 1}, {"ERRMSG", "出错了"}}));
    BaseBoard& screen = openCase(kScreens[0]);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(rowCount(screen), 0);
}

// A body that is not a JSON object is a failed request: the network alert, and the screen
// keeps what it showed, rather than reading it as an empty history.
TEST_F(HistoryListsTest, AReplyThatIsNotJsonAlertsAndLeavesTheScreenAsItWas)
{
    for (const ScreenCase& c : kScreens) {
        // An HTML body stands for a broken gateway reply.
        sim().http().script(c.path, SimScript::replyWith(SimReply::text("<html><body>502</body></html>")));
        BaseBoard& screen = openCase(c);
        ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; })) << c.identifier;
        EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
        // The alert has a single button.
        EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
        if (c.isList) {
            EXPECT_EQ(rowCount(screen), 0) << c.identifier;
        } else {
            EXPECT_TRUE(screen.myScrollView->subviews().empty()) << c.identifier;
        }
        closeAll();
    }
}

TEST_F(HistoryListsTest, TransportFailureAlerts)
{
    // The connection is dropped instead of answered, so the failure is in transport, not in the
    // reply.
    dropConnection(HistoryQuestionBoard::kPath);
    open<BaseBoard>("HistoryQuestionBoard");
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
}

TEST_F(HistoryListsTest, TheMenuLeadsDownToBothResultsWithTheChosenRecords)
{
    struct Case {
        const char* menu;
        const char* course;
        const char* record;
        const char* resultPath;
        double delay;
        Fields fields;
    } cases[] = {
        {"历史测验", "高等数学", "第一章 极限", HistoryTestDetailBoard::kPath, 3.0, {{"id", kUserId}, {"examRecordId", "9001"}}},
        {"历史提问", "大学英语", "导数的几何意义", HistoryQuestionDetailBoard::kPath, 0,
         {{"id", kUserId}, {"questionRecordId", "7002"}}},
    };
    for (const Case& c : cases) {
        // The main stack's right button opens the menu; each case goes three screens down by taps.
        tap(*mainStack().naviBar()->rightButton());
        tapText(c.menu);
        advance(BoardStack::kPushDuration);
        ASSERT_TRUE(pumpUntil([&] { return findText(c.course) != nullptr && repliesHandled(); })) << c.menu;
        tapText(c.course);
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(mainStack().topViewController()->title(), c.course);
        ASSERT_TRUE(pumpUntil([&] { return findText(c.record) != nullptr && repliesHandled(); })) << c.menu;
        tapText(c.record);
        advance(BoardStack::kPushDuration);
        // The test result waits 3.0 s before its request, the question result not at all.
        advance(c.delay);
        ASSERT_TRUE(waitForRequestsTo(c.resultPath, 1)) << c.menu;
        EXPECT_EQ(requestsTo(c.resultPath).back().fields, c.fields);
        // Three pushes on top of the stack's first screen give four.
        EXPECT_EQ(mainStack().viewControllers().size(), 4u);
        closeAll();
        // Cleared so the second case's wait for one request counts only its own.
        sim().http().clearRequests();
    }
}

TEST_F(HistoryListsTest, OnlyTheFirstScreensShowTheNavigationBarWhenTheyComeBack)
{
    struct Case {
        const char* identifier;
        bool shows;
    } cases[] = {{"HistoryTestBoard", true}, {"HistoryQuestionBoard", true}, {"HTClassDetailBoard", false}};
    for (const Case& c : cases) {
        BaseBoard& screen = open<BaseBoard>(c.identifier);
        // A screen is pushed, the bar hidden, and the screen popped, so the first screen comes
        // back with the bar hidden.
        mainStack().push(make<BaseBoard>(), false);
        mainStack().setNaviBarHidden(true, false);
        mainStack().pop(false);
        EXPECT_EQ(mainStack().topViewController(), &screen);
        // The first two lists show the bar again on return; HTClassDetailBoard leaves it hidden.
        EXPECT_EQ(!mainStack().isNaviBarHidden(), c.shows) << c.identifier;
        // The bar is shown again so the next case starts the same way.
        mainStack().setNaviBarHidden(false, false);
        closeAll();
    }
}

}  // namespace
