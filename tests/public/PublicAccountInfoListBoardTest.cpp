/*
 * Tests the public-account message list board against the simulated HTTP server. Each test scripts
 * a reply for the list path, pushes the board on the main stack with org id 2 and its name, and
 * waits for the request. It then checks the fields sent, the records kept, the tips and alerts
 * shown and the frames of the laid-out cells. The table-driven tests run each case on a fresh
 * application through restart, dropping the board pointer first so it does not outlive its run.
 * The helpers rows and offsets read back the records held and the pageOffset of each request in
 * order.
 */
#include "public/PublicAccountsHarness.h"

#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "core/FaceSelectView.h"
#include "core/MojiFaceView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToastCenter.h"
#include "public/PublicAccountInfoCell.h"
#include "public/PublicAccountInfoListBoard.h"
#include "public/PublicIntroBoard.h"
#include "public/PublicMsgRows.h"

#include <algorithm>
#include <filesystem>

using namespace platform;
using namespace public_test;

namespace {

// The paths are taken from the boards' own constants, so requests are matched against whatever
// path the code under test uses.
constexpr const char* kInfoListPath = PublicAccountInfoListBoard::kListPath;
constexpr const char* kInfoCommentPath = PublicMsgComments::kCommentPath;
constexpr const char* kIntroPath = PublicIntroBoard::kInfoPath;

// One record of org 2 with `pictures` picture entries and at most five comment entries, while
// commentNum keeps the full count. With commentNum 7 the record has five comments and says 7,
// which is what makes the layout test show the all-comments link. The default content of fifteen
// emoji tokens lays out as one line of height 24.
Value listedMessage(int id, int pictures = 0, long long commentNum = 0, const std::string& content = emojiTokens(15))
{
    Value pics = Value::array();
    for (int i = 0; i < pictures; ++i) pics.append(Value::dict({{"url", "http://127.0.0.1:9/p" + std::to_string(i) + ".png"}}));
    Value comments = Value::array();
    // std::min caps the listed comments at five, whatever commentNum says.
    for (long long i = 0; i < std::min<long long>(commentNum, 5); ++i)
        comments.append(Value::dict({{"id", 900 + i}, {"userNickName", "甲"}, {"content", "[微笑]"}}));
    return Value::dict({{"id", id}, {"publicOrgId", 2}, {"publicOrgName", "摄影社"}, {"content", content},
                        {"createDate", ""}, {"pics", pics}, {"commentNum", commentNum}, {"comments", comments}});
}

// Records with consecutive ids from `first`, so infoPage(1) and infoPage(11) are pages one and two
// (ids 1–10 and 11–20). The tests check row order by these ids.
Value infoPage(int first, int count = 10)
{
    Value list = Value::array();
    for (int id = first; id < first + count; ++id) list.append(listedMessage(id));
    return list;
}

class PublicAccountInfoListBoardTest : public PublicAccountsHarness {
protected:
    // Phone mode is restored because the keyboard test switches it off, and the board is dropped
    // before the harness shuts the application down.
    void TearDown() override
    {
        MainScreen::setPhone(true);
        list.reset();
        PublicAccountsHarness::TearDown();
    }
    // The list pushed on the main stack, its first page answered with `first`.
    void open(const Value& first = ok(infoPage(1)))
    {
        // The reply is scripted before the push, so the first request sent when the board appears
        // finds it; settle then waits for exactly one request to the list path.
        start();
        reply(kInfoListPath, first);
        list = make<PublicAccountInfoListBoard>();
        list->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "摄影社"}}));
        push(list);
        settle(kInfoListPath, 1);
    }
    // Same as open, but with a raw text body, so the decoding test can send bodies that are no
    // valid JSON value.
    void openWithText(const std::string& body)
    {
        start();
        replyText(kInfoListPath, body);
        list = make<PublicAccountInfoListBoard>();
        list->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "摄影社"}}));
        push(list);
        settle(kInfoListPath, 1);
    }
    // Counts the records the board holds, not the cells on screen.
    size_t rows() { return list->arrayMsgList().count(); }
    PublicAccountInfoCell& cell(int row)
    {
        // Laying out first makes the table build its visible cells. The cast is dereferenced
        // unchecked, so only rows on screen may be asked for.
        Window::layoutAll();
        return *dynamic_cast<PublicAccountInfoCell*>(list->myTableView->cellForRow({0, row}));
    }
    std::vector<std::string> offsets() const
    {
        std::vector<std::string> out;
        for (const auto& r : requestsTo(kInfoListPath)) out.push_back(r.field("pageOffset"));
        return out;
    }

    std::shared_ptr<PublicAccountInfoListBoard> list;
};

// Status 2 on the first page and on a load-more each gives its own tip and changes no rows. The
// test also traces the offset every later request asks for.
TEST_F(PublicAccountInfoListBoardTest, PagesAskInFieldOrderAndStatusTwoTellsWhereItStands)
{
    // The reply is held until the list is in front: the tip lasts a second, and the push's
    // clock step would otherwise take it away whenever the reply came first.
    start();
    // hold stalls the first reply until releaseStalls, so the tip's one second starts only after
    // the push.
    hold(kInfoListPath, status(2));
    list = make<PublicAccountInfoListBoard>();
    list->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "摄影社"}}));
    push(list);
    // A stalled count of one means the request has been sent and the push's clock step is over.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kInfoListPath) == 1; }));
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return !tipText().empty(); }));
    // The fields are compared as an ordered list: pageSize, pageOffset, publicOrgId, then the user
    // id.
    EXPECT_EQ(requestsTo(kInfoListPath)[0].fields,
              (Fields{{"pageSize", "10"}, {"pageOffset", "0"}, {"publicOrgId", "2"}, {"id", kUserId}}));
    EXPECT_EQ(requestsTo(kInfoListPath)[0].header("sessionId"), kSessionId);
    EXPECT_EQ(list->title(), "摄影社");
    EXPECT_EQ(tipText(), "暂没有公众号信息");
    // Three seconds let the tip close, so the next tip read is the new one.
    advance(3);
    reply(kInfoListPath, ok(infoPage(1)));
    list->refreshData();
    settle(kInfoListPath, 2);
    reply(kInfoListPath, ok(infoPage(11)));
    list->moreData();
    settle(kInfoListPath, 3);
    EXPECT_EQ(rows(), 20u);
    // Status 2 on the third page shows the no-more tip and keeps the twenty rows.
    reply(kInfoListPath, status(2));
    list->moreData();
    settle(kInfoListPath, 4);
    EXPECT_EQ(tipText(), "没有更多查询结果");
    EXPECT_EQ(rows(), 20u);
    advance(3);
    // A refused load-more asks for its page again; a pull-down starts over.
    reply(kInfoListPath, status(1, "no"));
    list->moreData();
    settle(kInfoListPath, 5);
    reply(kInfoListPath, ok(infoPage(1)));
    list->refreshData();
    settle(kInfoListPath, 6);
    // Traced: 0 for the first page, 0 for the pull-down, 10 and 20 for the two load-mores, 30 for
    // the refused one, since status 2 at 20 still moved the offset on, and 0 for the last
    // pull-down.
    EXPECT_EQ(offsets(), (std::vector<std::string>{"0", "0", "10", "20", "30", "0"}));
    // The pull-down replaces all twenty rows with the ten of page one.
    EXPECT_EQ(rows(), 10u);
}

TEST_F(PublicAccountInfoListBoardTest, RepliesApplyToTheirOwnPageAndAFailedLoadMoreAsksForItAgain)
{
    // Each case acts on a board whose first page of ten is shown and gives the offsets, rows and
    // alert state expected after it.
    struct Case {
        const char* name;
        std::function<void()> act;
        // The offsets asked for, a repeat in a row counted once: the transport tries a dropped
        // request once more on a new connection.
        std::vector<std::string> offsets;
        size_t rows;
        bool alert;
    } cases[] = {
        {"a load-more lost in transport",
         [this] {
             // The dropped load-more shows an alert. Clearing the scripts before answering the
             // alert leaves only the page-two reply for the next load-more.
             dropConnection(kInfoListPath);
             list->moreData();
             ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
             sim().http().clearScripts();
             pressAlertButton("确定");
             reply(kInfoListPath, ok(infoPage(11)));
             list->moreData();
             ASSERT_TRUE(pumpUntil([&] { return rows() == 20; }));
         },
         {"0", "10"}, 20, false},
        {"a body that is no reply",
         [this] {
             replyText(kInfoListPath, "<html>502</html>");
             list->moreData();
             ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
             EXPECT_EQ(rows(), 10u);
             pressAlertButton("确定");
             reply(kInfoListPath, ok(infoPage(11)));
             list->moreData();
             settle(kInfoListPath, 3);
         },
         {"0", "10"}, 20, false},
        {"a late second page after the pull-down",
         [this] {
             // The second page is stalled while a pull-down answers first. When it is released
             // late it must not be added, so the rows stay ids 1–10.
             hold(kInfoListPath, ok(infoPage(11)));
             list->moreData();
             ASSERT_TRUE(held(1));
             reply(kInfoListPath, ok(infoPage(1)));
             list->refreshData();
             settle(kInfoListPath, 3);
             sim().http().releaseStalls();
             ASSERT_TRUE(held(0));
             pumpFor();
         },
         {"0", "10", "0"}, 10, false},
        {"a pull-down lost in transport",
         [this] {
             // A failed pull-down keeps the ten rows and leaves its alert up, the only case ending
             // with an alert.
             dropConnection(kInfoListPath);
             list->refreshData();
             ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
         },
         {"0"}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared so offsets reads only this case's.
        sim().http().clearRequests();
        open();
        c.act();
        std::vector<std::string> sent = offsets();
        // std::unique only collapses adjacent repeats, which is exactly a request retried at once.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, c.offsets);
        ASSERT_EQ(rows(), c.rows);
        // The first page leads the list, and no page comes twice.
        for (size_t i = 0; i < c.rows; ++i) EXPECT_EQ(list->arrayMsgList().at(i)["id"].toInt(), long(i) + 1);
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        EXPECT_EQ(tipText(), "");
        // The board is reset before restart so it does not hold views of the run being shut down.
        list.reset();
        restart();
    }
}

// Percent escapes are decoded in each value after the JSON is read, so an escaped quote cannot
// change a reply's structure. A body that is escaped as a whole still reads as a reply.
TEST_F(PublicAccountInfoListBoardTest, EscapesAreDecodedValueByValueAfterReading)
{
    struct Case {
        const char* name;
        std::string body;
        size_t rows;
        std::string content;   // of the first row
        bool alert;
    } cases[] = {
        {"an escaped character",
         R"({"STATUS":0,"result":[{"id":1,"content":"%E5%85%AC","publicOrgName":"摄影社"}]})", 1, "公", false},
        {"another user's text that would add a STATUS",
         R"({"STATUS":0,"result":[{"id":1,"content":"%22%7D%5D,%22STATUS%22:2,%22y%22:%5B%7B%22z%22:%22"}]})", 1,
         "\"}],\"STATUS\":2,\"y\":[{\"z\":\"", false},
        {"a bare percent", R"({"STATUS":0,"result":[{"id":1,"content":"100%"}]})", 1, "100%", false},
        {"a whole body escaped", "%7B%22STATUS%22:0,%22result%22:%5B%7B%22id%22:1,%22content%22:%22a%22%7D%5D%7D", 1,
         "a", false},
        {"not UTF-8", std::string("{\"STATUS\":0,\"result\":[{\"id\":1,\"content\":\"\xff\"}]}"), 0, "", false},
        {"undecodable text", "oops %zz", 0, "", false},
        {"decodable text that is no reply", "<html>502</html>", 0, "", true},
        {"escaped line breaks go", R"({"STATUS":0,"result":[{"id":1,"content":"a%0D%0Ab"}]})", 1, "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWithText(c.body);
        // Thirty pump steps give replies that produce nothing time to be handled before the
        // checks.
        pumpFor(30);
        ASSERT_EQ(rows(), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(list->arrayMsgList().at(0)["content"].toText(), c.content);
            // Whatever the content, the content label starts 28 points down the cell.
            EXPECT_EQ(cell(0).content()->frame().y, 28);
        }
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        EXPECT_EQ(tipText(), "");
        restart();
    }
}

// Heights add up as 35 plus the content height, plus 55 per picture row, plus 24 per listed
// comment, plus 40 when the link shows. Worked for comments without pictures: 35 + 24 + 5·24 + 40
// = 219. The first comment line is at 34 + 24 = 58, and the link at 58 + 120 + 5 = 183.
TEST_F(PublicAccountInfoListBoardTest, RowsAreLaidOutWithTheHeightsTheyCount)
{
    const double ch = 24, line = 24;
    struct Case {
        const char* name;
        Value record;
        double contentHeight, height;
        double firstLineTop;   // 0: no line
        double firstPictureTop;   // 0: no picture
        bool link;
    } cases[] = {
        {"fifteen tokens", listedMessage(1, 0, 0, emojiTokens(15)), 24, 35 + 24, 0, 0, false},
        {"sixteen tokens", listedMessage(2, 0, 0, emojiTokens(16)), 48, 35 + 48, 0, 0, false},
        {"four pictures, two comments", listedMessage(3, 4, 2), ch, 35 + ch + 110 + 2 * line, 29 + ch + 2 * 55, 28 + ch, false},
        {"comments without pictures", listedMessage(4, 0, 7), ch, 35 + ch + 5 * line + 40, 34 + ch, 0, true},
    };
    Value result = Value::array();
    for (const Case& c : cases) result.append(c.record);
    // All four records go into one first page, so row i is case i.
    open(ok(result));
    ASSERT_EQ(rows(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Value& row = list->arrayMsgList().at(i);
        EXPECT_DOUBLE_EQ(row["contentHeight"].toDouble(), c.contentHeight);
        EXPECT_DOUBLE_EQ(row["height"].toDouble(), c.height);
        PublicAccountInfoCell& shown = cell(int(i));
        EXPECT_EQ(shown.labelTime()->frame(), (Rect{25, 5, 200, 17}));
        EXPECT_EQ(shown.content()->frame(), (Rect{25, 28, 270, c.contentHeight}));
        if (c.firstPictureTop > 0) {
            EXPECT_EQ(shown.photo(0)->frame(), (Rect{25, c.firstPictureTop, 50, 50}));
            EXPECT_EQ(shown.photo(3)->frame(), (Rect{25, c.firstPictureTop + 55, 50, 50}));
        }
        if (c.firstLineTop > 0) {
            EXPECT_DOUBLE_EQ(shown.commentContent(0)->frame().y, c.firstLineTop);
        }
        EXPECT_EQ(!shown.allComment()->isHidden(), c.link);
        if (c.link) {
            EXPECT_EQ(shown.allComment()->frame(), (Rect{25, c.firstLineTop + 5 * line + 5, 270, 30}));
        }
    }
}

// The right navigation button asks for the introduction with the user id and org id 2, then pushes
// the intro board on the list's own stack, marked as entered from the info list.
TEST_F(PublicAccountInfoListBoardTest, TheInfoButtonLoadsTheIntroductionByIdOnThisStack)
{
    open();
    reply(kIntroPath, ok(Value::dict({{"id", 2}, {"name", "摄影社"}, {"createUserId", "8"}})));
    list->sendUISignal(NaviBar::RIGHT_TOUCHED());
    settle(kIntroPath, 1);
    EXPECT_EQ(requestsTo(kIntroPath)[0].fields, (Fields{{"id", kUserId}, {"publicOrgId", "2"}}));
    auto* intro = dynamic_cast<PublicIntroBoard*>(list->stack()->topViewController());
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->isInfoEnter());
    EXPECT_EQ(intro->strPublicOrgId(), "2");
}

// The link pushes the comment list on the main stack. sameObject checks it was handed the row's
// record itself, not an equal copy.
TEST_F(PublicAccountInfoListBoardTest, AllCommentsOpenOnTheMainStackWithTheRowsRecord)
{
    Value first = Value::array({listedMessage(1, 0, 7)});
    open(ok(first));
    tap(*cell(0).allComment());
    advance(1);
    auto* comments = dynamic_cast<CommentListBoard*>(top());
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->type(), CommentListBoard::kTypePublicMessage);
    EXPECT_TRUE(comments->dictPublic().sameObject(list->arrayMsgList().at(0)));
}

// Tapping the third thumbnail opens the browser at index 2 over all four pictures. Only the tapped
// photo keeps its thumbnail as source view.
TEST_F(PublicAccountInfoListBoardTest, APictureOpensTheBrowserAtItsIndexFromItsThumbnail)
{
    open(ok(Value::array({listedMessage(1, 4)})));
    ImageView* third = cell(0).photo(2);
    tap(*third);
    ZoPhotoBrowser* shown = rootChild<ZoPhotoBrowser>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentPhotoIndex(), 2u);
    ASSERT_EQ(shown->photos().size(), 4u);
    EXPECT_EQ(shown->photos()[2]->srcImageView(), third);
    EXPECT_EQ(shown->photos()[3]->srcImageView(), nullptr);
}

// Row 1 holds record id 2, hence publicOrgMsgId "2". Blank text only shows the tip, and an
// accepted comment asks for page zero again and empties the input.
TEST_F(PublicAccountInfoListBoardTest, AnAcceptedCommentEmptiesTheInputAndAsksForPageZero)
{
    open();
    reply(kInfoListPath, ok(infoPage(11)));
    list->moreData();
    settle(kInfoListPath, 2);
    tap(*cell(1).labelComment());
    ASSERT_NE(list->toolBar(), nullptr);
    EXPECT_EQ(list->toolBar()->superview(), list->view());
    list->field()->setText(" \t");
    list->sendUISignal(PublicAccountInfoListBoard::SEND());
    EXPECT_EQ(tipText(), "请输入评论内容");
    advance(3);
    // Scrolling leaves the bar and its text alone.
    list->field()->setText("好[微笑]");
    list->myTableView->setContentOffset({0, 40});
    EXPECT_FALSE(list->toolBar()->isHidden());
    // Both replies are scripted before sending: the comment's first, then page one for the list
    // request that follows an accepted comment.
    reply(kInfoCommentPath, ok());
    reply(kInfoListPath, ok(infoPage(1)));
    list->sendUISignal(PublicAccountInfoListBoard::SEND());
    settle(kInfoCommentPath, 1);
    EXPECT_EQ(requestsTo(kInfoCommentPath)[0].fields,
              (Fields{{"id", kUserId}, {"content", "好[微笑]"}, {"publicOrgId", "2"}, {"publicOrgMsgId", "2"}}));
    settle(kInfoListPath, 3);
    EXPECT_EQ(offsets().back(), "0");
    EXPECT_EQ(list->field()->text(), "");
    EXPECT_EQ(tipText(), "评论成功");
    // The page-zero reply replaces the twenty rows with ten.
    EXPECT_EQ(rows(), 10u);
}

// On a phone the bar sits 50 + 64 above the keyboard's top. On both kinds of screen the face
// picker, 160 tall, sits at the screen's bottom with the bar 50 above it.
TEST_F(PublicAccountInfoListBoardTest, TheBarRidesTheKeyboardOnAPhoneAndSitsOnThePickerAcrossTheBottom)
{
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone);
        MainScreen::setPhone(phone);
        open();
        tap(*cell(0).labelComment());
        advance(1);
        View& bar = *list->toolBar();
        const double K = MainScreen::height() - Keyboard::kHeight;
        if (phone) {
            EXPECT_EQ(bar.frame().y, K - 50 - 64);
        }
        list->sendUISignal(PublicAccountInfoListBoard::FACE());
        advance(1);
        FaceSelectView* picker = list->faceChooseView();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->superview(), list->view());
        // The picker's bottom is the screen's.
        EXPECT_EQ(picker->frame(), (Rect{0, 344, 320, 160}));
        EXPECT_EQ(picker->screenFrame().maxY(), MainScreen::height());
        EXPECT_EQ(bar.frame().y, picker->frame().y - 50);
        list.reset();
        restart();
    }
}

// No screen opens the list: its picture is saved here, with the sample account's messages.
TEST_F(PublicAccountInfoListBoardTest, APictureOfTheListIsSaved)
{
    start();
    list = make<PublicAccountInfoListBoard>();
    list->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "校园摄影社"}}));
    push(list);
    settle(kInfoListPath, 1);
    ASSERT_EQ(rows(), 10u);
    Window::layoutAll();
    const std::string folder = "tour-snapshots/public-account-list";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(snapshot(folder + "/01-account-messages.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/01-account-messages.png"));
}

}  // namespace
