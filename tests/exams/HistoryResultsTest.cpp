// The two result screens: the test's chart and score bands, the question's pie and answer
// blocks, laid out from the replies.
#include "exams/HistoryScreensHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/HistoryTestDetailBoard.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/SignalScrollView.h"

#include <cmath>
#include <optional>

using namespace platform;

namespace {

// Colours matched against what the screens draw: kRule finds the 1-point rules, kSeparator the
// 0.5-point band separators, and the other three the answer and pie colours.
const Color kRule = Color::hex(0x90DFC6);
const Color kSeparator = Color::hex(0xCFDADC);
const Color kGreen = Color::rgb(0, 255, 0);
const Color kResultRed = Color::rgb(255, 0, 0);
const Color kGray = Color::rgb(128, 128, 128);

// A label cut down to its text and frame, so whole layouts can be compared with == and gtest
// prints any mismatch through the operator<< below.
struct Placed {
    std::string text;
    Rect frame;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << '"' << p.text << "\" " << p.frame.x << "," << p.frame.y << "," << p.frame.width << ","
               << p.frame.height;
}

// Builds a band's stusInfo array with one dictionary per name, in the given order; an empty vector
// gives an empty array.
Value studentsNamed(std::vector<std::string> names)
{
    Value list = Value::array();
    for (const std::string& n : names) list.append(Value::dict({{"stuName", n}}));
    return list;
}

// One score band as the test screen reads it; the bounds become its title, e.g. band(80, 89, ...)
// is titled "80~89" in the cases below.
Value band(int low, int high, std::vector<std::string> names)
{
    return Value::dict({{"scoreLow", low}, {"scoreHigh", high}, {"stusInfo", studentsNamed(std::move(names))}});
}

// Wraps a result in a reply whose STATUS is 0, the form both result screens read as success.
Value okReply(const Value& result) { return Value::dict({{"STATUS", 0}, {"result", result}}); }

class HistoryResultsTest : public HistoryScreensHarness {
protected:
    // The views of a colour and height laid directly in the scroll view, as their tops.
    static std::vector<double> linesIn(const View& scroll, Color color, double height)
    {
        std::vector<double> tops;
        for (const auto& v : scroll.subviews())
            if (v->backgroundColor() == color && v->frame().height == height) tops.push_back(v->frame().y);
        return tops;
    }
    // Every label under the scroll view, depth first, reduced to text and frame, so colour and
    // size stay out of the layout comparisons.
    static std::vector<Placed> placedIn(const View& scroll)
    {
        std::vector<Placed> placed;
        for (const Shown& s : labelsIn(scroll)) placed.push_back({s.text, s.frame});
        return placed;
    }
    // The first label, depth first, whose text matches exactly; nullopt when none does, which the
    // callers turn into a failed ASSERT.
    static std::optional<Shown> labelWithText(const View& scroll, const std::string& text)
    {
        for (const Shown& s : labelsIn(scroll))
            if (s.text == text) return s;
        return std::nullopt;
    }

    // The reply is scripted before the screen opens because the screen asks on its own; the test
    // screen waits kRequestDelay before asking, so the clock is moved past it before the one
    // request is awaited.
    HistoryTestDetailBoard& openTestResult(const Value& result)
    {
        HistoryScreensHarness::reply(HistoryTestDetailBoard::kPath, okReply(result));
        auto& screen = open<HistoryTestDetailBoard>("HistoryTestDetailBoard", [](HistoryTestDetailBoard& s) {
            s.setDict(Value::dict({{"examRecordId", 1}}));
        });
        advance(HistoryTestDetailBoard::kRequestDelay);
        EXPECT_TRUE(waitForRequestsTo(HistoryTestDetailBoard::kPath, 1));
        return screen;
    }

    // Unlike the test screen, the question screen asks with no delay, so no advance comes before
    // the wait for its request.
    HistoryQuestionDetailBoard& openQuestionResult(const Value& result)
    {
        HistoryScreensHarness::reply(HistoryQuestionDetailBoard::kPath, okReply(result));
        auto& screen = open<HistoryQuestionDetailBoard>("HistoryQuestionDetailBoard", [](HistoryQuestionDetailBoard& s) {
            s.setDict(Value::dict({{"questionRecordId", 5}}));
        });
        EXPECT_TRUE(waitForRequestsTo(HistoryQuestionDetailBoard::kPath, 1));
        return screen;
    }

    // Clearing the recorded requests lets the next case's waitForRequestsTo(..., 1) count only
    // that case's own request.
    void closeResult()
    {
        closeAll();
        sim().http().clearRequests();
    }
};

TEST_F(HistoryResultsTest, TheTestsChartPlotsEachQuestionAndTheLineLiesBelowIt)
{
    // The second question gives its order and count as strings, and the chart still reads them:
    // the labels are {"1", "2"} and the points {30, 12}.
    auto& screen = openTestResult(Value::dict(
        {{"abstr", Value::dict({{"stuQuestionNum", Value::array({Value::dict({{"questionOrder", 1}, {"stuNum", 30}}),
                                                                 Value::dict({{"questionOrder", "2"}, {"stuNum", "12"}})})}})},
         {"detail", Value::dict()}}));
    LineChartView* chart = screen.lineChartView();
    ASSERT_NE(chart, nullptr);
    const double w = MainScreen::width();
    // The chart sits 10 in from each side, w - 20 wide and 320 high, on a fixed 0..100 scale.
    EXPECT_EQ(chart->frame(), (Rect{10, 0, w - 20, 320}));
    EXPECT_EQ(chart->autoresizingMask(), unsigned(FlexibleWidth | FlexibleHeight));
    EXPECT_EQ(chart->minValue(), 0);
    EXPECT_EQ(chart->maxValue(), 100);
    EXPECT_EQ(chart->axisFont().size, 10);
    EXPECT_EQ(chart->xLabels(), (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(chart->series().size(), 1u);
    EXPECT_EQ(chart->series()[0].title, "t");
    EXPECT_EQ(chart->series()[0].points, (std::vector<double>{30, 12}));
    EXPECT_EQ(chart->series()[0].color, Color::hex(0x3BA72A));
    EXPECT_FALSE(chart->series()[0].showsValues);
    // One rule lies 20 below the chart's bottom edge (320 + 20 = 340).
    EXPECT_EQ(linesIn(*screen.myScrollView, kRule, 1), std::vector<double>{340});
}

TEST_F(HistoryResultsTest, ScoreBandsLayTheirNamesFiveToARow)
{
    // Width of one name column: names start 20 in and leave 20 on the right, with five columns
    // between, e.g. a 320-wide screen gives c = 56.
    const double c = (MainScreen::width() - 40) / 5;
    std::vector<std::string> twelve{"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11"};
    // Titles start at 350, 10 below the rule; names start 30 below a title and step 20 for each
    // row of five; a separator lies 15 below the last name row, or 10 below a title with no names;
    // the next title is 10 below that separator; the content ends 50 past the separator's 0.5
    // height, e.g. 455 + 0.5 + 50 = 505.5.
    struct Case {
        const char* name;
        Value detail;
        std::vector<Placed> labels;
        std::vector<double> separators;
        std::optional<double> contentHeight;   // none: as it was before
    } cases[] = {
        {"twelve names: rows of 5, 5, 2",
         Value::dict({{"more80info", band(80, 89, twelve)}}),
         {{"80~89", {10, 350, 200, 20}},
          {"n0", {20, 380, c, 20}}, {"n1", {20 + c, 380, c, 20}}, {"n2", {20 + 2 * c, 380, c, 20}},
          {"n3", {20 + 3 * c, 380, c, 20}}, {"n4", {20 + 4 * c, 380, c, 20}},
          {"n5", {20, 400, c, 20}}, {"n6", {20 + c, 400, c, 20}}, {"n7", {20 + 2 * c, 400, c, 20}},
          {"n8", {20 + 3 * c, 400, c, 20}}, {"n9", {20 + 4 * c, 400, c, 20}},
          {"n10", {20, 420, c, 20}}, {"n11", {20 + c, 420, c, 20}}},
         {455},
         505.5},
        {"an empty band: its separator 10 below its title",
         Value::dict({{"more60info", band(60, 69, {})}}),
         {{"60~69", {10, 350, 200, 20}}},
         {380},
         430.5},
        {"less60info alone",
         Value::dict({{"less60info", band(0, 59, {"宋佳"})}}),
         {{"不及格", {10, 350, 200, 20}}, {"宋佳", {20, 380, c, 20}}},
         {415},
         465.5},
        {"bands in their order, each 10 below the last separator",
         Value::dict({{"less60info", band(0, 59, {})}, {"more90info", band(90, 100, {"a", "b"})}}),
         {{"90~100", {10, 350, 200, 20}}, {"a", {20, 380, c, 20}}, {"b", {20 + c, 380, c, 20}},
          {"不及格", {10, 425, 200, 20}}},
         {415, 455},
         505.5},
        {"no band at all", Value::dict(), {}, {}, std::nullopt},
    };
    // Each case opens a fresh screen and closes it before the next one, so no layout or request
    // carries over.
    for (const Case& k : cases) {
        auto& screen = openTestResult(Value::dict({{"detail", k.detail}}));
        const Size before{0, 0};
        EXPECT_EQ(placedIn(*screen.myScrollView), k.labels) << k.name;
        EXPECT_EQ(linesIn(*screen.myScrollView, kSeparator, 0.5), k.separators) << k.name;
        Size content = screen.myScrollView->contentSize();
        // A detail with no band leaves the content size as it was, at zero.
        if (k.contentHeight)
            EXPECT_EQ(content, (Size{MainScreen::width(), *k.contentHeight})) << k.name;
        else
            EXPECT_EQ(content, before) << k.name;
        closeResult();
    }
}

TEST_F(HistoryResultsTest, BandTitlesTakeTheirBandsColours)
{
    // All five bands appear at once; only the less60info band has a name, so the name label's
    // colour is checked once.
    auto& screen = openTestResult(Value::dict({{"detail", Value::dict({{"more90info", band(90, 100, {})},
                                                                        {"more80info", band(80, 89, {})},
                                                                        {"more70info", band(70, 79, {})},
                                                                        {"more60info", band(60, 69, {})},
                                                                        {"less60info", band(0, 59, {"x"})}})}}));
    struct Case {
        const char* title;
        Color color;
    } cases[] = {{"90~100", Color::hex(0x63B33F)}, {"80~89", Color::hex(0x63B33F)}, {"70~79", Color::hex(0x63B33F)},
                 {"60~69", Color::hex(0xF19121)}, {"不及格", kResultRed}};
    // The titles from 70 up share one colour, 60~69 has its own, and the less60info title 不及格
    // takes kResultRed; every title is 15 points.
    for (const Case& c : cases) {
        auto label = labelWithText(*screen.myScrollView, c.title);
        ASSERT_TRUE(label) << c.title;
        EXPECT_EQ(label->color, c.color) << c.title;
        EXPECT_EQ(label->size, 15) << c.title;
    }
    // Student names take a colour of their own, different from every title's.
    auto name = labelWithText(*screen.myScrollView, "x");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->color, Color::hex(0x5C6569));
}

// The run's own record id wins over the record's; the call is not withdrawn when the teacher
// leaves within the delay.
TEST_F(HistoryResultsTest, TheResultIsAskedForThreeSecondsLaterEvenAfterTheScreenWasLeft)
{
    // A weak pointer follows the screen's lifetime after the stack drops it, without the test
    // itself holding the screen.
    std::weak_ptr<ViewController> left;
    {
        auto& screen = open<HistoryTestDetailBoard>("HistoryTestDetailBoard", [](HistoryTestDetailBoard& s) {
            s.setDict(Value::dict({{"examRecordId", 9001}}));
            // Both ids are set; the request later carries 4242, not the 9001 from the dictionary.
            s.setStrExamRecordId("4242");
        });
        left = sharedFrom(&screen);
    }
    // At 2.9 seconds nothing has been sent; the screen is popped then, and the request still goes
    // out at 3.0.
    advance(2.9);
    pumpFor();
    EXPECT_TRUE(requestsTo(HistoryTestDetailBoard::kPath).empty());
    mainStack().pop(false);
    advance(0.1);
    // Popping did not cancel the timer: the request is sent with the user id first and then the
    // run's own record id.
    ASSERT_TRUE(waitForRequestsTo(HistoryTestDetailBoard::kPath, 1));
    EXPECT_EQ(requestsTo(HistoryTestDetailBoard::kPath)[0].fields,
              (std::vector<std::pair<std::string, std::string>>{{"id", kUserId}, {"examRecordId", "4242"}}));
    // Held until its reply was handled, then gone.
    ASSERT_TRUE(pumpUntil([&] { return left.expired(); }));
}

// One answer group of the question screen; stuNames is a single comma-separated string that the
// screen splits into name labels.
Value group(const char* answer, bool right, int count, const char* names)
{
    return Value::dict({{"answerContent", answer}, {"isRight", right}, {"stuNum", count}, {"stuNames", names}});
}

TEST_F(HistoryResultsTest, AnswerBlocksShowTheFirstCorrectAnswerThenEveryWrongOne)
{
    const double c = (MainScreen::width() - 40) / 5;
    // Blocks start at 250, 30 below the rule at 220. Each block puts the answer title at x 15 with
    // its count 100 to the right, then names 25 below in rows of five that step 20. The next block
    // starts 20 below the last name row, and the content ends 50 below that row, e.g. 275 + 20 +
    // 50 = 345 for one row.
    struct Case {
        const char* name;
        Value groups;
        std::vector<Placed> labels;
        double contentHeight;
    } cases[] = {
        {"two correct groups: only the first shows",
         Value::array({group("A", true, 2, "甲,乙"), group("B", true, 1, "丙"), group("C", false, 1, "丁")}),
         {{"正确：A", {15, 250, 200, 20}}, {"( 2人 )", {115, 250, 200, 20}}, {"甲", {20, 275, c, 20}},
          {"乙", {20 + c, 275, c, 20}}, {"错误：C", {15, 315, 200, 20}}, {"( 1人 )", {115, 315, 200, 20}},
          {"丁", {20, 340, c, 20}}},
         410},
        {"SPACE is shown as no answer",
         Value::array({group("SPACE", false, 1, "戊")}),
         {{"错误：未做", {15, 250, 200, 20}}, {"( 1人 )", {115, 250, 200, 20}}, {"戊", {20, 275, c, 20}}},
         345},
        {"six names: the sixth alone on a second row",
         Value::array({group("A", true, 6, "1,2,3,4,5,6"), group("B", false, 0, "7")}),
         {{"正确：A", {15, 250, 200, 20}}, {"( 6人 )", {115, 250, 200, 20}}, {"1", {20, 275, c, 20}},
          {"2", {20 + c, 275, c, 20}}, {"3", {20 + 2 * c, 275, c, 20}}, {"4", {20 + 3 * c, 275, c, 20}},
          {"5", {20 + 4 * c, 275, c, 20}}, {"6", {20, 295, c, 20}}, {"错误：B", {15, 335, 200, 20}},
          {"( 0人 )", {115, 335, 200, 20}}, {"7", {20, 360, c, 20}}},
         430},
        {"no correct group: the first wrong answer takes its place",
         Value::array({group("B", false, 1, "丁")}),
         {{"错误：B", {15, 250, 200, 20}}, {"( 1人 )", {115, 250, 200, 20}}, {"丁", {20, 275, c, 20}}},
         345},
        {"an empty stuNames: one empty name",
         Value::array({group("A", true, 0, "")}),
         {{"正确：A", {15, 250, 200, 20}}, {"( 0人 )", {115, 250, 200, 20}}, {"", {20, 275, c, 20}}},
         345},
    };
    // Each case opens its own screen; the rule under the pie stays at 220 whatever the groups are.
    for (const Case& k : cases) {
        auto& screen = openQuestionResult(Value::dict({{"detail", k.groups}}));
        EXPECT_EQ(placedIn(*screen.myScrollView), k.labels) << k.name;
        EXPECT_EQ(screen.myScrollView->contentSize(), (Size{MainScreen::width(), k.contentHeight})) << k.name;
        EXPECT_EQ(linesIn(*screen.myScrollView, kRule, 1), std::vector<double>{220}) << k.name;
        closeResult();
    }
}

TEST_F(HistoryResultsTest, AnswerLabelsTakeTheirColoursAndSizes)
{
    // One right group and one wrong group, so each kind of label's colour and point size can be
    // read.
    auto& screen = openQuestionResult(
        Value::dict({{"detail", Value::array({group("A", true, 1, "甲"), group("B", false, 1, "乙")})}}));
    struct Case {
        const char* text;
        Color color;
        double size;
    } cases[] = {{"正确：A", kGreen, 18}, {"错误：B", kResultRed, 18}, {"( 1人 )", kGray, 12}, {"甲", kGray, 14}};
    // Answer titles are 18 points, green when right and red when wrong; the count and the names
    // are gray, at 12 and 14 points.
    for (const Case& c : cases) {
        auto label = labelWithText(*screen.myScrollView, c.text);
        ASSERT_TRUE(label) << c.text;
        EXPECT_EQ(label->color, c.color) << c.text;
        EXPECT_EQ(label->size, c.size) << c.text;
    }
}

TEST_F(HistoryResultsTest, ThePieTakesTheSlicesInOrderWithTheirColours)
{
    // Seven slices valued 1 to 7, more than the five fixed colours, so the last two take the
    // default slice colour.
    Value data = Value::array();
    const char* titles[] = {"A", "B", "C", "D", "SPACE", "F", "G"};
    for (int i = 0; i < 7; ++i) data.append(Value::dict({{"answerContent", titles[i]}, {"ratio", i + 1}}));
    auto& screen = openQuestionResult(
        Value::dict({{"abstr", Value::dict({{"stuQuestionData", data}})}, {"detail", Value::array()}}));
    PieChartView* pie = screen.pieChart();
    ASSERT_NE(pie, nullptr);
    const double w = MainScreen::width();
    // The pie is as wide as the view and 220 high, ending at the rule; its diameter is half the
    // screen width rounded down, e.g. 160 on a 320 screen.
    EXPECT_EQ(pie->frame(), (Rect{0, 0, screen.view()->width(), 220}));
    EXPECT_EQ(pie->autoresizingMask(), unsigned(FlexibleMargins));
    EXPECT_EQ(pie->diameter(), std::floor(w / 2));
    EXPECT_TRUE(pie->labelsInSliceColors());
    const Color colors[] = {Color::rgb(0, 0, 255), kResultRed, Color::rgb(128, 0, 128), Color::rgb(255, 128, 0), kGreen,
                            PieChartView::defaultSliceColor(), PieChartView::defaultSliceColor()};
    ASSERT_EQ(pie->slices().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pie->slices()[i].title, titles[i]) << i;
        EXPECT_EQ(pie->slices()[i].value, i + 1) << i;
        EXPECT_EQ(pie->colorOf(pie->slices()[i]), colors[i]) << i;
    }
    // Each time the screen comes back the pie is framed again.
    pie->setFrame({5, 5, 10, 10});
    // Pushing another screen and popping back makes the question screen appear again, which must
    // undo the frame set just above.
    mainStack().push(make<BaseBoard>(), false);
    mainStack().pop(false);
    EXPECT_EQ(pie->frame(), (Rect{0, 0, screen.view()->width(), 220}));
}

}  // namespace
