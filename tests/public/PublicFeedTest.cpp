/*
 * Tests the feed pane shown by tab 3 of the main board, driven through the simulated HTTP server.
 * open signs in and scripts the same reply twice, because the first showing asks twice for page
 * zero. It then starts the app, selects tab 3, takes the PublicBoard from the tab router and waits
 * until both requests are answered and handled. Each table case runs on a fresh application
 * through restart. The helpers read back the held ids, the pageOffset of each request, and the
 * cells and comment bar of the feed.
 */
#include "public/PublicAccountsHarness.h"

#include "core/shell/MainBoard.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "core/FaceSelectView.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/SignalSegmentedControl.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/InsertionCaret.h"
#include "platform/ui/UserInput.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/Window.h"
#include "public/CreateAccountView.h"
#include "public/PublicBoard.h"
#include "public/PublicInfoCell.h"
#include "public/PublicInfoView.h"
#include "public/SchoolPublicView.h"

using namespace platform;
using namespace public_test;

namespace {

// The paths come from the feed view's constants, so requests are matched against the paths it
// really uses.
constexpr const char* kFeedListPath = PublicInfoView::kListPath;
constexpr const char* kFeedCommentPath = PublicInfoView::kCommentPath;

// Messages with ids from `first`, each with three pictures and one comment.
Value feedPage(int first, int count = 10)
{
    Value list = Value::array();
    for (int id = first; id < first + count; ++id) {
        Value pics = Value::array();
        for (int p = 0; p < 3; ++p) pics.append(Value::dict({{"url", "http://127.0.0.1:9/" + std::to_string(p) + ".png"}}));
        Value comments = Value::array({Value::dict({{"id", id * 10}, {"userNickName", "甲"}, {"content", "好"}})});
        list.append(Value::dict({{"id", id}, {"publicOrgId", 2}, {"publicOrgName", "摄影社"}, {"content", "[微笑]"},
                                 {"createDate", "20160301 08:05"}, {"pics", pics}, {"commentNum", 1},
                                 {"comments", comments}}));
    }
    return list;
}

class PublicFeedTest : public AppHarness {
protected:
    // Phone mode is restored because the bar test switches it off.
    void TearDown() override
    {
        MainScreen::setPhone(true);
        AppHarness::TearDown();
    }

    // Tab 3 shown, its first page answered (twice) with `first`.
    void open(const Value& first = ok(feedPage(1)))
    {
        // Requests and scripts are cleared first, since open is called again after each restart of
        // the table test.
        sim().http().clearRequests();
        sim().http().clearScripts();
        signIn();
        reply(kFeedListPath, first);
        reply(kFeedListPath, first);
        startApp();
        MainBoard::sharedInstance()->selectIndexPage(3);
        board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(waitForRequestsTo(kFeedListPath, 2));
        // Waiting for the replies to be handled, not just sent, makes the first page shown before
        // the test reads rows.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    PublicInfoView& feed() { return *board->viewPublicInfo(); }
    size_t rows() { return feed().arrayPublicMsg().count(); }
    std::vector<long long> ids()
    {
        std::vector<long long> out;
        for (size_t i = 0; i < rows(); ++i) out.push_back(feed().arrayPublicMsg().at(i)["id"].toInt());
        return out;
    }
    std::vector<std::string> offsets() const
    {
        std::vector<std::string> out;
        for (const auto& r : requestsTo(kFeedListPath)) out.push_back(fieldOf(r, "pageOffset"));
        return out;
    }
    // Waits for the total number of list requests, then for their replies to be handled.
    void settle(size_t requests)
    {
        ASSERT_TRUE(waitForRequestsTo(kFeedListPath, requests));
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }
    PublicInfoCell& cell(int row)
    {
        Window::layoutAll();
        return *dynamic_cast<PublicInfoCell*>(feed().myTableView()->cellForRow({0, row}));
    }
    void openBar(int row = 0)
    {
        tap(*cell(row).labelComment());
        // The comment label's tap must show the bar; later steps rely on it.
        ASSERT_FALSE(feed().toolBar()->isHidden());
    }

    // A new run for the next case of a table: the tab screens, alerts and tips of the last
    // one gone too.
    void restart()
    {
        shutDown();
        resetInterfaceState();
        boot();
    }

    // Borrowed from the tab router, so it is only valid until the next restart.
    PublicBoard* board = nullptr;
};

// Both first requests carry the same fields, in the order id, pageOffset, pageSize, and a
// sessionId header. The two replies still show ids 1–10 once.
TEST_F(PublicFeedTest, TheFirstShowingAsksTwiceForTheFirstPageAndShowsItOnce)
{
    open();
    std::vector<std::pair<std::string, std::string>> expected{
        {"id", kUserId}, {"pageOffset", "0"}, {"pageSize", "10"}};
    for (const auto& request : requestsTo(kFeedListPath)) {
        EXPECT_EQ(request.fields, expected);
        bool hasSession = false;
        for (const auto& [k, v] : request.headers) hasSession |= (k == "sessionId" && v == kSessionId);
        EXPECT_TRUE(hasSession);
    }
    EXPECT_EQ(ids(), idRange(1, 10));
    EXPECT_EQ(tipText(), "");
    EXPECT_NE(findText("公众号"), nullptr);
    // Laid out from the board view as built, the full screen, so the pane ends above the tab bar.
    EXPECT_EQ(feed().frame(), (Rect{0, 50, 320, MainScreen::height() - 100 - 64}));
}

// All three panes lie in one place whenever they are made: 50 points under the bars, down to
// the tab bar, from screen y 64 + 50 = 114 to 568 − 50 = 518; the feed beneath them shows and
// takes nothing in that band.
TEST_F(PublicFeedTest, EveryPaneEndsAtTheTabBar)
{
    open();
    tapText("校园公众号");
    tapText("申请公众号");
    Window::layoutAll();
    for (View* pane : {static_cast<View*>(&feed()), static_cast<View*>(board->viewSchoolPublic()),
                       static_cast<View*>(board->viewCreate())}) {
        ASSERT_NE(pane, nullptr);
        SCOPED_TRACE(pane->info().name());
        // 404 is the band from 114 to 518.
        EXPECT_EQ(pane->frame(), (Rect{0, 50, 320, 404}));
        EXPECT_EQ(pane->convertToScreen({0, 0}).y, 114);
        EXPECT_EQ(pane->convertToScreen({0, pane->frame().height}).y, 518);
    }
    // A touch at screen y 510, inside the band, must land in the create pane, which lies on top.
    View* hit = window()->hitTest({160, 510});
    EXPECT_TRUE(hit && hit->isDescendantOf(board->viewCreate())) << (hit ? hit->info().name() : "nothing");
}

// The notification brings segment 0 and the feed back to the front and asks page zero twice more,
// so there are four requests all at offset 0.
TEST_F(PublicFeedTest, NewPublicInfoBringsTheFeedBackAndAsksTwice)
{
    open();
    tapText("申请公众号");
    ASSERT_NE(board->viewCreate(), nullptr);
    EXPECT_EQ(board->view()->subviews().back().get(), board->viewCreate());
    EXPECT_EQ(requestsTo(kFeedListPath).size(), 2u);
    NoticeCenter::shared().post("newPublicInfo");
    settle(4);
    EXPECT_EQ(board->segment()->selectedSegmentIndex(), 0);
    EXPECT_EQ(board->view()->subviews().back().get(), board->viewPublicInfo());
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(PublicFeedTest, PagingFromOneOrTwoPages)
{
    // Each case acts on the first page, or on two pages when twoPages is set, and lists the ids,
    // tip and alert expected afterwards.
    struct Case {
        const char* name;
        bool twoPages;
        std::function<void()> act;
        // When twoPages is set, this list starts with the setup's page-two request at 10.
        std::vector<std::string> offsets;   // after the first page's two
        std::vector<long long> ids;
        const char* tip;
        bool alert;
        // The transport tries a dropped request once more on a new connection, so the
        // simulator may see the failed page asked twice.
        bool dropped = false;
    } cases[] = {
        {"load more", false, [this] { reply(kFeedListPath, ok(feedPage(11))); feed().moreData(); },
         {"10"}, idRange(1, 20), "", false},
        {"no more, then the next page", true,
         [this] {
             // With two pages shown, status 2 at 20 keeps the twenty rows and shows the no-more
             // tip. The next load-more asks 30.
             reply(kFeedListPath, queryRefused(2));
             feed().moreData();
             settle(4);
             reply(kFeedListPath, queryRefused(2));
             feed().moreData();
         },
         {"10", "20", "30"}, idRange(1, 20), "没有更多查询结果", false},
        {"failing load more is asked again", false,
         [this] {
             // Clearing the scripts after the alert shows leaves only the page-two reply for the
             // next load-more.
             dropConnection(kFeedListPath);
             feed().moreData();
             ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
             sim().http().clearScripts();
             pressAlertButton("确定");
             reply(kFeedListPath, ok(feedPage(11)));
             feed().moreData();
         },
         {"10", "10"}, idRange(1, 20), "", false, true},
        {"refused load more is asked again", false,
         [this] {
             // A refusal with status 1 does not move the offset, so the next load-more asks 10
             // again.
             reply(kFeedListPath, queryRefused(1));
             feed().moreData();
             settle(3);
             reply(kFeedListPath, ok(feedPage(11)));
             feed().moreData();
         },
         {"10", "10"}, idRange(1, 20), "", false},
        {"pull-down", true, [this] { reply(kFeedListPath, ok(feedPage(1))); feed().refreshData(); },
         {"10", "0"}, idRange(1, 10), "", false},
        {"a late second page after the pull-down", false,
         [this] {
             // Page two is stalled while a pull-down answers. When it arrives late it must not be
             // added, so only ids 1–10 remain.
             sim().http().script(kFeedListPath, schoolsim::SimScript::replyWith(
                                              schoolsim::SimReply::json(JsonCodec::serialize(ok(feedPage(11)))))
                                              .stallFirst());
             feed().moreData();
             ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
             reply(kFeedListPath, ok(feedPage(1)));
             feed().refreshData();
             settle(4);
             sim().http().releaseStalls();
             ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0; }));
         },
         {"10", "0"}, idRange(1, 10), "", false},
        {"an accepted comment", true,
         [this] {
             // An accepted comment makes the feed ask page zero again. The rows go back to ids
             // 1–10 and the success tip shows.
             reply(kFeedCommentPath, ok(Value()));
             reply(kFeedListPath, ok(feedPage(1)));
             openBar();
             type(*feed().field(), "好");
             tap(*findText("发表"));
         },
         {"10", "0"}, idRange(1, 10), "评论成功", false},
        {"a body that is not JSON", false,
         [this] {
             // A body that is not JSON shows an alert and keeps the rows. After the alert the same
             // page, 10, is asked again.
             sim().http().script(kFeedListPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::text("<html>oops</html>")));
             feed().moreData();
             settle(3);
             EXPECT_EQ(rows(), 10u);
             pressAlertButton("确定");
             reply(kFeedListPath, ok(feedPage(11)));
             feed().moreData();
         },
         {"10", "10"}, idRange(1, 20), "", false},
        {"a body of blanks", false,
         [this] {
             // A body of blanks adds nothing and raises no alert.
             sim().http().script(kFeedListPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(" \r\n \t\n")));
             feed().moreData();
         },
         {"10"}, idRange(1, 10), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        if (c.twoPages) {
            reply(kFeedListPath, ok(feedPage(11)));
            feed().moreData();
            settle(3);
        }
        // With two pages, one is subtracted so the setup's page-two request counts among the
        // case's offsets. Traced for pull-down: three requests gives before = 2, plus two offsets,
        // so settle waits for four.
        size_t before = requestsTo(kFeedListPath).size() - (c.twoPages ? 1 : 0);
        c.act();
        settle(before + c.offsets.size());
        std::vector<std::string> sent = offsets();
        // A retried drop may add an extra 10 in the middle, so only the last offsets are compared.
        if (c.dropped) {
            ASSERT_GE(sent.size(), 2 + c.offsets.size());
            EXPECT_EQ(std::vector<std::string>(sent.end() - static_cast<long>(c.offsets.size()), sent.end()), c.offsets);
        } else {
            // Otherwise every offset after the first page's two is compared.
            EXPECT_EQ(std::vector<std::string>(sent.begin() + 2, sent.end()), c.offsets);
        }
        EXPECT_EQ(ids(), c.ids);
        if (*c.tip) {
            EXPECT_EQ(tipText(), c.tip);
        }
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        restart();
    }
}

// Raw CR and LF inside string values are removed before parsing, so "早\r\n上好" reads as "早上好" and
// the broken account name reads whole. Each of the two first requests gets its own copy of the
// body.
TEST_F(PublicFeedTest, RawLineBreaksInsideValuesAreDroppedBeforeReading)
{
    std::string body = "{\"STATUS\":0,\r\n\"result\":[{\"id\":1,\"publicOrgName\":\"摄\n影社\",\"content\":\"早\r\n上好\","
                       "\"createDate\":\"20160301 08:05\"}]}\r\n";
    signIn();
    for (int i = 0; i < 2; ++i) sim().http().script(kFeedListPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(body)));
    startApp();
    MainBoard::sharedInstance()->selectIndexPage(3);
    board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
    // board is fetched directly here, without open's null check.
    settle(2);
    ASSERT_EQ(rows(), 1u);
    EXPECT_EQ(feed().arrayPublicMsg().at(0)["content"].toText(), "早上好");
    EXPECT_EQ(cell(0).labelName()->text(), "摄影社");
}

// With three pictures, tapping the third opens the browser at index 2. Only that photo keeps its
// thumbnail as source view.
TEST_F(PublicFeedTest, APictureOpensTheBrowserFromItsThumbnailAndTheLinkOpensTheRowsOwnRecord)
{
    Value first = feedPage(1);
    first.at(0).set("commentNum", 7);
    open(ok(first));
    ImageView* third = cell(0).photo(2);
    tap(*third);
    ZoPhotoBrowser* shown = rootChild<ZoPhotoBrowser>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentPhotoIndex(), 2u);
    ASSERT_EQ(shown->photos().size(), 3u);
    EXPECT_EQ(shown->photos()[2]->srcImageView(), third);
    EXPECT_EQ(shown->photos()[0]->srcImageView(), nullptr);
}

// The link hands the comment list the row's own record. Popping back sends no list request, so the
// count stays at the first showing's two.
TEST_F(PublicFeedTest, AllCommentsOpenWithTheRowsOwnRecordAndComingBackAsksNothing)
{
    Value first = feedPage(1);
    first.at(0).set("commentNum", 7);
    open(ok(first));
    tap(*cell(0).allComment());
    auto* comments = dynamic_cast<CommentListBoard*>(MainBoard::sharedInstance()->stack()->topViewController());
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->type(), CommentListBoard::kTypePublicMessage);
    EXPECT_TRUE(comments->dictPublic().sameObject(feed().arrayPublicMsg().at(0)));
    MainBoard::sharedInstance()->stack()->pop(false);
    advance(1);
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    EXPECT_EQ(requestsTo(kFeedListPath).size(), 2u);
}

// On a phone the bar's screen top is the keyboard's top less the bar height. Otherwise it sits at
// the feed's own screen top.
TEST_F(PublicFeedTest, TheBarRidesOnTheKeyboardOnAPhoneOnly)
{
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone);
        MainScreen::setPhone(phone);
        open();
        openBar();
        advance(1);
        View& bar = *feed().toolBar();
        const double K = MainScreen::height() - Keyboard::kHeight;
        EXPECT_EQ(bar.screenFrame().y, phone ? K - PublicInfoView::kBarHeight : feed().screenFrame().y);
        restart();
    }
}

// The input is one line tall: it scrolls by whole lines, so the line the caret is on shows
// whole, the first as the second after Shift+Enter; the bar keeps its height.
TEST_F(PublicFeedTest, TheCommentInputShowsTheCaretsLineWhole)
{
    open();
    openBar();
    advance(1);
    SignalTextView& input = *feed().field();
    ASSERT_TRUE(input.isFirstResponder());
    // Checks that the caret's line lies inside the input's screen frame and is at least a line
    // tall, with half a point of slack.
    auto caretLineShown = [&](const char* when) {
        SCOPED_TRACE(when);
        Window::layoutAll();
        const InsertionCaret* caret = input.caret();
        ASSERT_NE(caret, nullptr);
        const Rect line = caret->screenFrame(), place = input.screenFrame();
        EXPECT_GE(line.y, place.y) << "the line's top shows";
        EXPECT_LE(line.maxY(), place.maxY()) << "the line's bottom shows";
        EXPECT_GE(line.height, TextMeasurer::lineHeight(input.font()) - 0.5);
    };
    UserInput::type("好活动");
    caretLineShown("the first line");
    const double first = input.contentOffset().y;
    ASSERT_TRUE(UserInput::typeLineBreak());
    UserInput::type("我也去");
    caretLineShown("the second line");
    // Going to the second line scrolls the input by exactly one line height.
    EXPECT_NEAR(input.contentOffset().y - first, TextMeasurer::lineHeight(input.font()), 1e-6) << "one whole line on";
    EXPECT_EQ(input.text(), "好活动\n我也去");
    EXPECT_EQ(feed().toolBar()->height(), PublicInfoView::kBarHeight);
    // Moving the caret back up must scroll the first line into view again.
    ASSERT_TRUE(UserInput::moveInsertionPoint(CaretMove::LineUp));
    caretLineShown("back on the first line");
}

// Blank text only shows the tip: the bar stays up and no comment is sent. Real text is sent as
// typed, spaces and all, and hides the bar. The text is kept until the list is scrolled, unlike
// the info list board, whose accepted comment empties the input.
TEST_F(PublicFeedTest, SendingChecksBlanksSendsTheTextAsTypedAndKeepsIt)
{
    open();
    openBar(1);
    type(*feed().field(), " \t");
    tap(*findText("发表"));
    EXPECT_EQ(tipText(), "请输入评论内容");
    EXPECT_FALSE(feed().toolBar()->isHidden());
    EXPECT_TRUE(requestsTo(kFeedCommentPath).empty());
    // The tip holds every touch until it closes.
    advance(ToastCenter::kCloseAfter);
    ASSERT_EQ(tipText(), "");

    feed().field()->setText(" [微笑]好 ");
    reply(kFeedCommentPath, ok(Value()));
    reply(kFeedListPath, ok(feedPage(1)));
    tap(*findText("发表"));
    ASSERT_TRUE(waitForRequestsTo(kFeedCommentPath, 1));
    EXPECT_TRUE(feed().toolBar()->isHidden());
    std::vector<std::pair<std::string, std::string>> expected{
        {"id", kUserId}, {"content", " [微笑]好 "}, {"publicOrgId", "2"}, {"publicOrgMsgId", "2"}};
    EXPECT_EQ(requestsTo(kFeedCommentPath).at(0).fields, expected);
    settle(3);
    EXPECT_EQ(offsets().back(), "0");
    EXPECT_EQ(tipText(), "评论成功");
    advance(ToastCenter::kCloseAfter);
    // Reopened on another row the text is still there; a scroll of the list empties it.
    openBar(0);
    EXPECT_EQ(feed().field()->text(), " [微笑]好 ");
    // Row 0 now holds record id 1, the row the reopened bar is for.
    EXPECT_EQ(feed().dictSelPublicInfo()["id"].toInt(), 1);
    feed().myTableView()->setContentOffset({0, 40});
    // Scrolling the list hides the bar and empties its text.
    EXPECT_TRUE(feed().toolBar()->isHidden());
    EXPECT_EQ(feed().field()->text(), "");
}

TEST_F(PublicFeedTest, TheEmojiPickerHoldsTheBarAboveItAndDeletesOnlyATrailingToken)
{
    open();
    openBar();
    // The bar's first subview opens the face picker.
    tap(*feed().toolBar()->subviews().at(0));
    FaceSelectView* picker = feed().faceChooseView();
    ASSERT_NE(picker, nullptr);
    View& main = *MainBoard::sharedInstance()->view();
    // The picker goes on the main board's view, 160 tall across its bottom. The bar, in the feed's
    // coordinates, sits 50 above it less the pane's top.
    EXPECT_EQ(picker->superview(), &main);
    EXPECT_EQ(picker->frame(), (Rect{0, main.height() - 160, main.width(), 160}));
    EXPECT_EQ(feed().toolBar()->frame().y, picker->frame().y - 50 - PublicInfoView::kPaneTop);
    feed().field()->setText("好[微笑]");
    // Deleting removes a trailing token only: "好[微笑]" becomes "好", and a second delete leaves "好"
    // alone because no token ends the text.
    feed().delFace();
    EXPECT_EQ(feed().field()->text(), "好");
    feed().delFace();
    EXPECT_EQ(feed().field()->text(), "好");
    // A chosen face is appended at the end of the text.
    feed().chooseFace("[撇嘴]");
    EXPECT_EQ(feed().field()->text(), "好[撇嘴]");
}

// A page of ten messages whose account names and bodies are a megabyte each (more than a reply
// may hold, so handed to the feed as a reply would hand it): the run loop hands the font engine
// about what the screen shows of them, counted in characters, and the screen looks as it does
// with texts cut short.
TEST_F(PublicFeedTest, APageOfMegabyteNamesAndBodiesLaysOutWhatShows)
{
    open();
    // Builds ten records whose names and bodies are at least `bytes` long. The measurement caches
    // are cleared so the count of characters laid out starts cold, and the shown screen is
    // returned.
    auto shown = [&](size_t bytes, size_t& laid) {
        Value page = Value::array();
        for (int i = 0; i < 10; ++i) {
            std::string name, body;
            while (name.size() < bytes) name += "校园摄影社 photo club ";
            while (body.size() < bytes) body += "今天的活动照片[微笑]请大家查看 and share ";
            page.append(Value::dict({{"id", 100 + i}, {"publicOrgId", 2}, {"publicOrgName", name}, {"content", body},
                                     {"createDate", "20160301 08:05"}, {"commentNum", 0}}));
        }
        TextMeasurer::clearCaches();
        const size_t before = TextMeasurer::charactersLaidOutHere();
        feed().showPage(page);
        Window::layoutAll();
        Snapshot picture = Snapshot::ofScreen();
        laid = TextMeasurer::charactersLaidOutHere() - before;
        return picture;
    };
    size_t laid = 0, laidShort = 0;
    const Snapshot given = shown(size_t(1) << 20, laid);
    const Snapshot cut = shown(4000, laidShort);
    // A screen of rows: a few lines of names, a screen of body characters measured one each.
    EXPECT_LT(laid, 10000u);
    int differing = 0;
    // Samples every half-point cell at its centre across the screen. Both pictures must match at
    // every sample.
    for (double y = 0.25; y < MainScreen::height(); y += 0.5)
        for (double x = 0.25; x < MainScreen::width(); x += 0.5) differing += given.pixelAt({x, y}) != cut.pixelAt({x, y});
    EXPECT_EQ(differing, 0);
}

}  // namespace
