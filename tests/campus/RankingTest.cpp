/*
 * Drives the ranking screen against scripted HTTP replies and checks five things: how the user's
 * row trades places inside a group of rows tied on gold count, how the first three ranks are
 * coloured, which query each kind of ranking sends and what its head shows, what failures leave on
 * screen, and what the rules screen is asked for. Each test goes through open(), which scripts the
 * reply, pushes a fresh RankingViewController over the first screen and waits for exactly one new
 * request. shown() then flattens the visible cells into "rank name count" strings that the cases
 * compare whole.
 */
#include "campus/GoldHarness.h"

#include "campus/GlodRuleViewController.h"
#include "campus/RankingCell.h"
#include "campus/RankingHeadView.h"
#include "campus/RankingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/WebView.h"

using namespace platform;

namespace {

// One path serves both for scripting replies and for counting the requests sent, so both must name
// the same endpoint.
constexpr const char* kRanking = RankingViewController::kRankingPath;

// userId is a Value so that a case can pass it as text or as a number; the rank and count go in as
// text, the way the cases expect the server to send them.
Value row(Value userId, const std::string& name, const std::string& sort, const std::string& count)
{
    return Value::dict({{"userId", userId}, {"name", name}, {"sort", sort}, {"integralCount", count}});
}

// Rows of other users ranked from `firstRank` on, one gold count each, falling.
Value others(int firstRank, int lastRank)
{
    Value rows = Value::array();
    // For example, others(3, 5) gives ids "103" to "105", names U3 to U5 and counts 997, 996 and
    // 995, so no two of these rows tie on gold.
    for (int rank = firstRank; rank <= lastRank; ++rank)
        rows.append(row(std::to_string(100 + rank), "U" + std::to_string(rank), std::to_string(rank),
                        std::to_string(1000 - rank)));
    return rows;
}

// Concatenates the arrays in the order given, keeping each row's order, so a test can put
// hand-made rows ahead of generated ones.
Value join(std::initializer_list<Value> lists)
{
    Value out = Value::array();
    for (const Value& list : lists)
        for (size_t i = 0; i < list.count(); ++i) out.append(list[i]);
    return out;
}

// The tests expect totalScore ("120") in the own-gold head and pubScore ("45") in the club head,
// nowSort and hisSort in both heads, and hasPub in the rules query.
const Value kGoldSummary = Value::dict(
    {{"nowSort", "6"}, {"hisSort", "3"}, {"totalScore", "120"}, {"pubScore", "45"}, {"hasPub", "1"}});

class RankingTest : public GoldHarness {
protected:
    // Opens a ranking whose request is answered with the rows and waits for the reply.
    void open(Value info, bool isMyGold, const Value& rows)
    {
        // The reply is scripted before the push because the screen sends its request as it opens.
        reply(kRanking, envelope(0, rows));
        // The count is taken first so that the wait below is for this open's request and not for
        // one from an earlier loop case.
        size_t before = requestsTo(kRanking).size();
        // Without this pop, each reopened ranking would stack on the last one.
        stack_->popToFirst(false);
        ranking_ = make<RankingViewController>();
        ranking_->setIntegralInfo(std::move(info));
        ranking_->setIsMyGold(isMyGold);
        push(ranking_);
        ASSERT_TRUE(waitForRequestsTo(kRanking, before + 1));
        // Lets the reply reach the table before the caller reads cells or the head.
        pumpFor();
    }
    std::vector<RankingCell*> cells() const { return rows<RankingCell>(*ranking_->rankingTableView()); }
    // The rows shown, "rank name count" each.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (auto* cell : cells())
            out.push_back(cell->sortLabel()->text() + " " + cell->nameLabel()->text() + " " +
                          cell->intefralCountLabel()->text());
        return out;
    }
    RankingHeadView& head() const { return *ranking_->headView(); }

    std::shared_ptr<RankingViewController> ranking_;
};

TEST_F(RankingTest, TheUsersRowTakesTheBestRankOfItsGoldCount)
{
    // Rows carrying this id are the ones the cases expect to be moved as the user's own.
    const Value me("7");
    struct Case {
        const char* name;
        Value rows;
        std::vector<std::string> expected;
    };
    // The cases expect a swap of name and count with the first tied row above, the rank texts
    // staying where they are. In "two rows with one rank", 我 at rank "4" ties 乙 at "2" on 200, so
    // 我 shows at 2 and 乙 at 4. Nothing moves when the counts differ as text ("100.0" vs "100"),
    // when the tied row is below, or when either rank is 0, -1 or not a number. Only the user's
    // last row takes part, and a numeric id still matches.
    const Case cases[] = {
        {"tied with the rank above",
         Value::array({row("1", "甲", "1", "300"), row("2", "乙", "2", "200"), row(me, "我", "3", "200"),
                       row("4", "丙", "4", "100")}),
         {"1 甲 300", "2 我 200", "3 乙 200", "4 丙 100"}},
        {"three tied",
         Value::array({row("1", "甲", "1", "200"), row("2", "乙", "2", "200"), row(me, "我", "3", "200")}),
         {"1 我 200", "2 乙 200", "3 甲 200"}},
        {"the first other tied row is below",
         Value::array({row("1", "甲", "1", "300"), row(me, "我", "2", "200"), row("3", "乙", "3", "200")}),
         {"1 甲 300", "2 我 200", "3 乙 200"}},
        {"100 against 100.0",
         Value::array({row("1", "甲", "1", "100.0"), row(me, "我", "2", "100")}),
         {"1 甲 100.0", "2 我 100"}},
        {"the user absent",
         Value::array({row("1", "甲", "1", "200"), row("2", "乙", "2", "200")}),
         {"1 甲 200", "2 乙 200"}},
        {"the user twice: the last row counts",
         Value::array({row("1", "甲", "1", "300"), row(me, "我", "2", "300"), row("3", "乙", "3", "200"),
                       row(me, "我", "4", "200")}),
         {"1 甲 300", "2 我 300", "3 我 200", "4 乙 200"}},
        {"the user's id as a number",
         Value::array({row("1", "甲", "1", "200"), row(Value(7), "我", "2", "200")}),
         {"1 我 200", "2 甲 200"}},
        {"a rank of 0", Value::array({row("1", "甲", "0", "200"), row(me, "我", "2", "200")}),
         {"0 甲 200", "2 我 200"}},
        {"a rank of -1", Value::array({row("1", "甲", "-1", "200"), row(me, "我", "2", "200")}),
         {"-1 甲 200", "2 我 200"}},
        {"a rank that is no number", Value::array({row("1", "甲", "1", "200"), row(me, "我", "abc", "200")}),
         {"1 甲 200", "abc 我 200"}},
        {"two rows with one rank",
         Value::array({row("1", "甲", "1", "300"), row("2", "乙", "2", "200"), row("3", "丙", "2", "200"),
                       row(me, "我", "4", "200")}),
         {"1 甲 300", "2 我 200", "2 丙 200", "4 乙 200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reopens the screen, so each starts from its own rows alone.
        open(kGoldSummary, true, c.rows);
        EXPECT_EQ(shown(), c.expected);
    }
}

TEST_F(RankingTest, ARankPastTheEndOfTheListMovesNothing)
{
    // 30 rows, the user second with rank "31" and tied with the first.
    Value rows = join({Value::array({row("1", "甲", "1", "500"), row("7", "我", "31", "500")}), others(3, 30)});
    open(kGoldSummary, true, rows);
    ASSERT_EQ(ranking_->dataArray().count(), 30u);
    // Each stored row must equal the one sent, so not even the rank texts were exchanged.
    for (size_t i = 0; i < rows.count(); ++i) EXPECT_TRUE(ranking_->dataArray()[i] == rows[i]) << i;
    auto first = shown();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[1], "31 我 500");
}

TEST_F(RankingTest, TheFirstThreeRanksTakeTheirColoursAndOthersKeepTheRowsOwn)
{
    open(kGoldSummary, true, others(1, 30));
    // A fresh cell gives the label's default colour, which the fourth row and reused rows must
    // show.
    const Color plain = make<RankingCell>()->sortLabel()->textColor();
    // The first three rows take these fixed colours; the fourth keeps the default.
    const Color expected[] = {Color::rgb(255, 0, 48), Color::rgb(254, 127, 50), Color::rgb(27, 214, 35), plain};
    auto shownCells = cells();
    ASSERT_GE(shownCells.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (auto* label : {shownCells[i]->sortLabel(), shownCells[i]->nameLabel(), shownCells[i]->intefralCountLabel()})
            EXPECT_EQ(label->textColor(), expected[i]);
    }
    // Scrolled until rank 1 is out of sight, then by one row more: its row comes back for a
    // later rank.
    RankingCell* firstRow = shownCells[0];
    TableView& table = *ranking_->rankingTableView();
    // The first move scrolls rank 1 off the top, and the layout lets the table recycle its cell;
    // the second move places it on a later row.
    table.setContentOffset({0, table.rectForRow({0, 1}).y});
    Window::layoutAll();
    table.setContentOffset({0, table.rectForRow({0, 2}).y});
    bool reused = false;
    for (auto* cell : cells()) {
        if (cell != firstRow) continue;
        reused = true;
        // A recycled cell must lose both rank 1's text and its colour, which shows the colour is
        // reset on reuse and not only set for ranks 1 to 3.
        EXPECT_NE(cell->sortLabel()->text(), "1");
        for (auto* label : {cell->sortLabel(), cell->nameLabel(), cell->intefralCountLabel()})
            EXPECT_EQ(label->textColor(), plain);
    }
    EXPECT_TRUE(reused);
}

TEST_F(RankingTest, TheTwoRankingsAskByTheirKindAndShowTheirGold)
{
    struct Case {
        bool isMyGold;
        const char* query;
        const char* caption;
        const char* gold;
    };
    // The own-gold ranking asks for userType=2 and shows totalScore; the club ranking asks for
    // userType=0 and shows pubScore.
    for (const Case& c : {Case{true, "userType=2", "我的金币:", "120"}, Case{false, "userType=0", "社团金币:", "45"}}) {
        SCOPED_TRACE(c.query);
        open(kGoldSummary, c.isMyGold, others(1, 3));
        EXPECT_EQ(ranking_->title(), "排行榜");
        auto sent = requestsTo(kRanking).back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.query, c.query);
        // The ranking request goes without a sessionId header in both kinds.
        EXPECT_FALSE(sent.hasHeader("sessionId"));
        EXPECT_EQ(head().nameGoldLabel()->text(), c.caption);
        EXPECT_EQ(head().goldLabel()->text(), c.gold);
        EXPECT_EQ(head().nowSortLabel()->text(), "6");
        EXPECT_EQ(head().hisSortLabel()->text(), "3");
        EXPECT_EQ(shown().size(), 3u);
    }
}

TEST_F(RankingTest, FailedRankingsShowNoRowsAndNothingElse)
{
    // The cases are a dropped connection, a reply with status 1 and a body that is no JSON; each
    // must leave the list empty with no tip and no alert.
    for (int failure = 0; failure < 3; ++failure) {
        SCOPED_TRACE(failure);
        // Clears the previous case's script so that only this case's failure answers.
        sim().http().clearScripts();
        if (failure == 0) dropConnection(kRanking);
        if (failure == 1) reply(kRanking, envelope(1, others(1, 3)));
        if (failure == 2) replyText(kRanking, "<html>busy</html>");
        size_t before = requestsTo(kRanking).size();
        stack_->popToFirst(false);
        // The screen is pushed without any summary or kind set, so only the failed reply decides
        // what shows.
        ranking_ = push(make<RankingViewController>());
        ASSERT_TRUE(waitForRequestsTo(kRanking, before + 1));
        pumpFor();
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
    }
}

TEST_F(RankingTest, OpenedBeforeTheSummaryTheHeadIsEmptyAndTheRulesGetNoFlag)
{
    // An empty Value as the summary leaves the gold, current-rank and best-rank labels blank.
    open(Value(), true, others(1, 3));
    for (auto* label : {head().goldLabel(), head().nowSortLabel(), head().hisSortLabel()}) EXPECT_EQ(label->text(), "");
    tap(*head().moreGoldButton());
    auto* rules = dynamic_cast<GlodRuleViewController*>(visibleScreen());
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(waitForRequestsTo(GlodRuleViewController::kRulesPath, 1));
    // With no summary, hasPub goes into the query as the literal text "(null)".
    EXPECT_EQ(requestsTo(GlodRuleViewController::kRulesPath)[0].query, "userType=2&hasPub=(null)");
}

TEST_F(RankingTest, TheClubRankingsRulesStillAskForTeachers)
{
    open(kGoldSummary, false, others(1, 3));
    tap(*head().moreGoldButton());
    ASSERT_TRUE(waitForRequestsTo(GlodRuleViewController::kRulesPath, 1));
    // Although this is the club ranking (isMyGold false), the rules are still asked for with
    // userType=2, and hasPub comes from the summary.
    EXPECT_EQ(requestsTo(GlodRuleViewController::kRulesPath)[0].query, "userType=2&hasPub=1");
}

}  // namespace
