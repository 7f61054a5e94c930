/*
 * Tests the personal centre, which asks the simulated server for a summary and a gold history of
 * the signed-in teacher and fills a head view and a history table from them. The head's buttons
 * open the rankings and the rules screen, and the mall buttons open a web board at the address a
 * mall reply names. The fixture pushes each centre over the harness's first screen and waits on
 * the request log. reopen() pops back first, so each case starts from a new centre whose replies
 * were scripted before it was pushed.
 */
#include "campus/GoldHarness.h"

#include "campus/GlodRuleViewController.h"
#include "campus/MallWebBoard.h"
#include "campus/PersonalCenterCell.h"
#include "campus/PersonalCenterHeadView.h"
#include "campus/PersonalCenterViewController.h"
#include "campus/RankingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/WebView.h"

using namespace platform;

namespace {

constexpr const char* kSummary = PersonalCenterViewController::kSummaryPath;
constexpr const char* kHistory = PersonalCenterViewController::kHistoryPath;
constexpr const char* kMall = PersonalCenterViewController::kMallPath;

// A summary with text values and another user's name and picture. hasPub is added only when the
// given value is present, so Value() gives a summary without it.
Value summary(Value hasPub)
{
    Value result = Value::dict({{"nowSort", "6"},
                                {"hisSort", "3"},
                                {"totalScore", "120"},
                                {"pubScore", "45"},
                                {"nickName", "别人"},
                                {"picUrl", "http://127.0.0.1:1/other.png"}});
    if (!hasPub.isAbsent()) result.set("hasPub", hasPub);
    return result;
}

class PersonalCenterTest : public GoldHarness {
protected:
    // Opens the centre and waits until both of its replies were handled.
    void open()
    {
        centre_ = push(make<PersonalCenterViewController>());
        ASSERT_TRUE(waitForRequestsTo(kSummary, 1));
        ASSERT_TRUE(waitForRequestsTo(kHistory, 1));
        Window::layoutAll();
    }
    PersonalCenterHeadView& head() const { return *centre_->headView(); }
    std::vector<PersonalCenterCell*> historyRows() const
    {
        return rows<PersonalCenterCell>(*centre_->personalTableView());
    }
    // What the head shows: rank, own gold, club gold.
    std::vector<std::string> headTexts() const
    {
        return {head().ranking()->text(), head().myGold()->text(), head().clubGold()->text()};
    }
    // Taps a head button and waits for its request and the reply.
    void tapMall(Button* button)
    {
        // Counting the earlier mall requests lets repeated taps in one test each wait for their
        // own request.
        size_t before = requestsTo(kMall).size();
        tap(*button);
        ASSERT_TRUE(waitForRequestsTo(kMall, before + 1));
        pumpFor();
        Window::layoutAll();
    }
    // Opens a new centre over the first screen and waits for its request to the path.
    void reopen(const char* path)
    {
        size_t before = requestsTo(path).size();
        // Popping to the first screen drops the previous centre before a new one is pushed, so
        // only the new centre's request is awaited.
        stack_->popToFirst(false);
        centre_ = push(make<PersonalCenterViewController>());
        ASSERT_TRUE(waitForRequestsTo(path, before + 1));
        pumpFor();
        Window::layoutAll();
    }
    size_t mallScreens() const
    {
        size_t count = 0;
        for (const auto& screen : stack_->viewControllers())
            if (dynamic_cast<MallWebBoard*>(screen.get())) ++count;
        return count;
    }

    std::shared_ptr<PersonalCenterViewController> centre_;
};

TEST_F(PersonalCenterTest, AsksForTheSummaryAndTheHistoryOfTheSignedInTeacher)
{
    open();
    EXPECT_EQ(centre_->title(), "个人中心");
    EXPECT_FALSE(stack_->isNaviBarHidden());
    for (const char* path : {kSummary, kHistory}) {
        SCOPED_TRACE(path);
        auto sent = requestsTo(path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        // Both requests are GETs with the teacher's id and userType=2 in the query and no
        // sessionId header.
        EXPECT_EQ(sent[0].query, "id=7&userType=2");
        EXPECT_FALSE(sent[0].hasHeader("sessionId"));
    }
    Rect table = centre_->personalTableView()->frame();
    // The table is 64 points shorter than the screen, and the head view is its table header.
    EXPECT_EQ(table.height, MainScreen::height() - 64);
    EXPECT_EQ(centre_->personalTableView()->tableHeaderView(), &head());
}

TEST_F(PersonalCenterTest, HeadShowsTheSummaryWithTheNameAndPictureOfTheUserRecord)
{
    reply(kSummary, envelope(0, summary("1")));
    open();
    EXPECT_EQ(headTexts(), (std::vector<std::string>{"6", "120", "45"}));
    // The name comes from the signed-in record set up by the harness, not from the summary's
    // nickName, and the picture is fetched from that record's picUrl.
    EXPECT_EQ(head().name()->text(), kNickName);
    EXPECT_TRUE(waitForRequestsTo(kPicturePath, 1));
    EXPECT_EQ(centre_->dataDic()["hisSort"].toText(), "3");
    EXPECT_EQ(centre_->hasPub().toText(), "1");
    // A corner radius of half the height makes the avatar round.
    EXPECT_EQ(head().avatar()->cornerRadius(), head().avatar()->height() / 2);
}

TEST_F(PersonalCenterTest, AUserWithoutAClubSeesNoClubColumn)
{
    struct Case {
        const char* name;
        Value hasPub;
        bool club;
    };
    const Case cases[] = {
        {"1", Value("1"), true}, {"0", Value("0"), false}, {"absent", Value(), false}, {"abc", Value("abc"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(kSummary, envelope(0, summary(c.hasPub)));
        // A new head view's left line gives the layout with a club column. Without a club the line
        // moves to the middle of the screen, and the own-gold column takes the club column's
        // place.
        const Rect lineBefore = make<PersonalCenterHeadView>()->leftLine()->frame();
        reopen(kSummary);
        PersonalCenterHeadView& h = head();
        EXPECT_EQ(h.btnClubGold()->isHidden(), !c.club);
        EXPECT_EQ(h.clubGold()->isHidden(), !c.club);
        EXPECT_EQ(h.rightLine()->isHidden(), !c.club);
        Rect line = h.leftLine()->frame();
        EXPECT_EQ(line.x, c.club ? lineBefore.x : MainScreen::width() / 2);
        EXPECT_EQ(line.y, lineBefore.y);
        EXPECT_EQ(line.height, lineBefore.height);
        if (c.club) {
            EXPECT_LT(h.nameMyGold()->frame().x, h.btnClubGold()->frame().x);
        } else {
            EXPECT_EQ(h.nameMyGold()->frame().x, h.btnClubGold()->frame().x);
            EXPECT_EQ(h.myGold()->frame().x, h.clubGold()->frame().x);
            EXPECT_EQ(h.myGold()->frame().y, h.clubGold()->frame().y);
        }
    }
}

TEST_F(PersonalCenterTest, HistoryRowsShowTheGoldAsSent)
{
    reply(kHistory, envelope(0, Value::array({Value::dict({{"name", "上课签到"}, {"integralScore", 5}}),
                                              Value::dict({{"name", "笔记获赞"}, {"integralScore", "2.5"}})})));
    open();
    auto shown = historyRows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->name()->text(), "上课签到");
    // The score is shown as sent, number or text: 5 gives +5金币 and "2.5" gives +2.5金币.
    EXPECT_EQ(shown[0]->gold()->text(), "+5金币");
    EXPECT_EQ(shown[1]->gold()->text(), "+2.5金币");
    EXPECT_EQ(shown[0]->selectionStyle(), CellSelectionStyle::None);
}

TEST_F(PersonalCenterTest, AHistoryThatIsNoListShowsNoRows)
{
    // A dict, a text or a number as the result must give an empty table rather than rows.
    const Value notLists[] = {Value::dict({{"name", "上课签到"}, {"integralScore", 5}}), Value("+5"), Value(12)};
    for (const Value& result : notLists) {
        SCOPED_TRACE(result.toText());
        sim().http().clearScripts();
        reply(kHistory, envelope(0, result));
        reopen(kHistory);
        EXPECT_TRUE(historyRows().empty());
        EXPECT_EQ(centre_->personalTableView()->numberOfRows(0), 0);
    }
}

TEST_F(PersonalCenterTest, FailedSummaryOrHistoryChangesNothingAndShowsNothing)
{
    const std::vector<std::string> empty = {"", "", ""};
    for (const char* path : {kSummary, kHistory}) {
        // Failure 0 drops the connection, 1 sends a non-zero code and 2 sends HTML. On the summary
        // path the head stays empty with the club button shown; on the history path the table
        // stays empty; neither shows a tip or alert.
        for (int failure = 0; failure < 3; ++failure) {
            SCOPED_TRACE(std::string(path) + " failure " + std::to_string(failure));
            sim().http().clearScripts();
            if (failure == 0) dropConnection(path);
            if (failure == 1) reply(path, envelope(1, summary("1")));
            if (failure == 2) replyText(path, "<html>busy</html>");
            reopen(path);
            if (std::string(path) == kSummary) {
                EXPECT_EQ(headTexts(), empty);
                EXPECT_EQ(head().name()->text(), "");
                EXPECT_TRUE(centre_->dataDic().isAbsent());
                EXPECT_FALSE(head().btnClubGold()->isHidden());
            } else {
                EXPECT_TRUE(historyRows().empty());
            }
            EXPECT_EQ(tipText(), "");
            EXPECT_EQ(shownAlert(), nullptr);
        }
    }
}

TEST_F(PersonalCenterTest, LotteryAndExchangeOpenTheMallAtTheAddressTheServerGives)
{
    open();
    struct Case {
        Button* (PersonalCenterHeadView::*button)() const;
        const char* query;
        const char* page;
    };
    const Case cases[] = {
        {&PersonalCenterHeadView::lotteryButton, "businessType=1&uid=7&utype=2", "files/mall/lottery.html"},
        {&PersonalCenterHeadView::exchangeButton, "businessType=0&uid=7&utype=2", "files/mall/exchange.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        tapMall((head().*c.button)());
        EXPECT_EQ(requestsTo(kMall).back().query, c.query);
        auto* mall = dynamic_cast<MallWebBoard*>(visibleScreen());
        ASSERT_NE(mall, nullptr);
        EXPECT_EQ(mall->address(), sim().baseUrl() + c.page);
        EXPECT_TRUE(waitForRequestsTo(c.page, 1));
        EXPECT_EQ(mall->webView()->frame(), mall->view()->bounds());
        EXPECT_EQ(mall->title(), "");
        stack_->pop(false);
    }
}

TEST_F(PersonalCenterTest, FailedOrUnsafeMallRepliesOpenNothing)
{
    open();
    const std::vector<std::function<void()>> replies = {
        [&] { dropConnection(kMall); },
        [&] { reply(kMall, envelope(1, Value(sim().baseUrl() + "files/mall/lottery.html"))); },
        [&] { replyText(kMall, "<html>busy</html>"); },
        [&] { reply(kMall, envelope(0, Value("ftp://127.0.0.1/mall.html"))); },
        [&] { reply(kMall, envelope(0, Value("file:///etc/passwd"))); },
    };
    // Odd cases tap lottery and even cases exchange. A dropped connection, a non-zero code, an
    // HTML body, or an ftp or file address must all leave the centre on top with no tip or alert.
    for (size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        sim().http().clearScripts();
        replies[i]();
        tapMall(i % 2 ? head().lotteryButton() : head().exchangeButton());
        EXPECT_EQ(visibleScreen(), centre_.get());
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
    }
}

TEST_F(PersonalCenterTest, FurtherTapsWhileTheMallIsAskedForSendNothing)
{
    open();
    stallReply(kMall, envelope(0, Value(sim().baseUrl() + "files/mall/lottery.html")));
    tap(*head().lotteryButton());
    // Waits until the first mall request is held, so the next two taps land while it is out. After
    // release only one request was sent and one mall board pushed.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kMall) == 1; }));
    tap(*head().lotteryButton());
    tap(*head().exchangeButton());
    pumpFor();
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(kMall, 1));
    pumpFor();
    EXPECT_EQ(requestsTo(kMall).size(), 1u);
    EXPECT_EQ(mallScreens(), 1u);
    // Once answered, the buttons ask again.
    stack_->pop(false);
    // After the pop, a tap sends a second request, and the stack again holds exactly one mall
    // board.
    tapMall(head().exchangeButton());
    EXPECT_EQ(requestsTo(kMall).size(), 2u);
    EXPECT_EQ(mallScreens(), 1u);
}

TEST_F(PersonalCenterTest, AMallReplyAfterTheCentreWasLeftPushesNothing)
{
    open();
    stallReply(kMall, envelope(0, Value(sim().baseUrl() + "files/mall/lottery.html")));
    tap(*head().lotteryButton());
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kMall) == 1; }));
    // The centre is left while its mall request is held. When the reply is handled nothing is
    // pushed, and the weak pointer shows the centre has been freed.
    std::weak_ptr<PersonalCenterViewController> gone = centre_;
    stack_->pop(false);
    centre_.reset();
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(kMall, 1));
    pumpFor();
    EXPECT_EQ(visibleScreen(), first_.get());
    EXPECT_EQ(stack_->viewControllers().size(), 1u);
    EXPECT_TRUE(gone.expired());
}

TEST_F(PersonalCenterTest, RankingsAndRulesOpenWithTheSummary)
{
    reply(kSummary, envelope(0, summary("1")));
    open();
    tap(*head().rankingButton());
    auto* own = dynamic_cast<RankingViewController*>(visibleScreen());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isMyGold());
    // The own ranking gets the very summary object the centre holds, compared by identity. The
    // club button opens the ranking in the other mode, and the rules screen receives hasPub "1".
    EXPECT_TRUE(own->integralInfo().sameObject(centre_->dataDic()));
    stack_->pop(false);
    tap(*head().btnClubGold());
    auto* club = dynamic_cast<RankingViewController*>(visibleScreen());
    ASSERT_NE(club, nullptr);
    EXPECT_FALSE(club->isMyGold());
    stack_->pop(false);
    tap(*head().goldRuleButton());
    auto* rules = dynamic_cast<GlodRuleViewController*>(visibleScreen());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->hasPub().toText(), "1");
}

TEST_F(PersonalCenterTest, EveryBarKeepsTheCentresLookAfterItWasLeft)
{
    open();
    // The bar look is reset to its defaults, then a centre is pushed and popped. A bar on another
    // stack shown afterwards must still have the white title, the white tint and the navi_bg
    // image.
    NaviBar::appearance() = NaviBar::Look{};
    stack_->popToFirst(false);
    centre_ = push(make<PersonalCenterViewController>());
    stack_->pop(false);
    auto other = make<ViewController>();
    BoardStack* otherStack = showScreen(other, "other");
    Window::layoutAll();
    NaviBar* bar = otherStack->naviBar();
    EXPECT_EQ(bar->titleColor(), Color::white());
    EXPECT_EQ(NaviBar::appearance().tintColor, Color::white());
    ASSERT_TRUE(bar->backgroundImage());
    EXPECT_EQ(bar->backgroundImage()->name(), "navi_bg");
}

TEST_F(PersonalCenterTest, TheBackButtonPopsTheCentre)
{
    open();
    // The back button is the custom view of the left bar item, and tapping it must return to the
    // first screen.
    const auto& back = centre_->navigationItem().leftButton();
    ASSERT_TRUE(back && back->customView);
    tap(*back->customView);
    advance(1);
    EXPECT_EQ(visibleScreen(), first_.get());
}

}  // namespace
