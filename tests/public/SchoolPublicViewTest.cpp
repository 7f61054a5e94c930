/*
 * Tests the list of campus public accounts on the second pane of tab 3, whose rows come from two
 * list requests to the simulated server. Each row's button picture, signal and visibility follow
 * its own record's owner, account type and follow status, and a press of the follow button sends a
 * request to the fans path and patches the records once it is answered. The tests also cover
 * reused cells, delayed and failed replies, raw line breaks in the list body, and opening the
 * introduction and posting screens.
 */
#include "public/PublicAccountsHarness.h"

#include "core/BaseButton.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "public/PublicBoard.h"
#include "public/PublicIntroBoard.h"
#include "public/PublishBoard.h"
#include "public/SchoolPublicCell.h"
#include "public/SchoolPublicView.h"

using namespace platform;
using namespace public_test;

namespace {

constexpr const char* kAccountListPath = SchoolPublicView::kListPath;
constexpr const char* kAccountFansPath = SchoolPublicView::kFansPath;

// The owner goes in unchanged, so tests can give it as a number or as text.
Value account(int id, Value owner, int type, const char* followed)
{
    return Value::dict({{"id", id},
                        {"name", "社团" + std::to_string(id)},
                        {"description", "简介"},
                        {"picUrl", "http://127.0.0.1:1/logo.png"},
                        {"createUserId", owner},
                        {"publicOrgType", type},
                        {"inPublicOrgStatus", followed}});
}

class SchoolPublicViewTest : public PublicAccountsHarness {
protected:
    // Tab 3's second pane, its two list requests answered with the accounts.
    void open(const Value& accounts)
    {
        start();
        MainBoard::sharedInstance()->selectIndexPage(3);
        board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
        ASSERT_NE(board, nullptr);
        // Waits for the two requests of the first pane, so the list requests counted later belong
        // to this pane alone.
        settle(PublicInfoListPath(), 2);
        // The pane sends two list requests, and each gets the same accounts.
        reply(kAccountListPath, ok(accounts));
        reply(kAccountListPath, ok(accounts));
        tapText("校园公众号");
        settle(kAccountListPath, 2);
    }
    static std::string PublicInfoListPath() { return "app/publicorg/get_all_public_org_msg_list.action"; }
    SchoolPublicView& pane() { return *board->viewSchoolPublic(); }
    SchoolPublicCell& cell(int row)
    {
        // Lays out first so the table has built its visible cells.
        Window::layoutAll();
        return *dynamic_cast<SchoolPublicCell*>(pane().myTableView()->cellForRow({0, row}));
    }
    // Reads the follow status from the pane's record for that row, not from the cell.
    std::string following(int row) { return pane().arrayPublic().at(size_t(row))["inPublicOrgStatus"].toText(); }
    void press(int row) { tap(*cell(row).labelStatus()); }

    PublicBoard* board = nullptr;
};

TEST_F(SchoolPublicViewTest, EachRowShowsTheButtonOfItsOwnRecordEvenInAReusedCell)
{
    struct Case {
        Value owner;
        int type;
        const char* followed;
        const char* picture;
        std::string signal;
        bool hidden;
    } cases[] = {
        {"7", 2, "0", "public_publish", SchoolPublicView::PUBLISH(), false},
        {7, 1, "1", "public_publish", SchoolPublicView::PUBLISH(), false},
        {"8", 1, "1", "public_cancel", SchoolPublicView::CANCEL(), false},
        {8, 1, "0", "public_attention", SchoolPublicView::ATTENTION(), false},
        {"8", 2, "0", "public_attention", SchoolPublicView::ATTENTION(), true},
        {"7.0", 1, "0", "public_publish", SchoolPublicView::PUBLISH(), false},
    };
    Value accounts = Value::array();
    for (size_t i = 0; i < std::size(cases); ++i) accounts.append(account(int(i) + 1, cases[i].owner, cases[i].type, cases[i].followed));
    open(accounts);
    ASSERT_EQ(pane().arrayPublic().count(), std::size(cases));
    // One cell loaded with every record in turn, a hidden button first.
    auto reused = make<SchoolPublicCell>(CellStyle::Default, "cell");
    reused->initSelf();
    // Two passes load every record after a different one, the hidden row included, so no picture,
    // signal or visibility is left over from the record before.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(i);
            reused->setDictPublic(pane().arrayPublic().at(i));
            reused->load();
            BaseButton& button = *reused->labelStatus();
            EXPECT_EQ(button.image()->name(), c.picture);
            EXPECT_EQ(button.backgroundImage()->name(), c.picture);
            EXPECT_EQ(button.signal(), c.signal);
            // The button carries the pane's own record, not a copy, so a reply can patch it.
            EXPECT_TRUE(button.signalObject().sameObject(pane().arrayPublic().at(i)));
            EXPECT_EQ(button.isHidden(), c.hidden);
            EXPECT_EQ(reused->title()->text(), "社团" + std::to_string(i + 1));
        }
    }
    EXPECT_EQ(cell(0).labelStatus()->frame(), (Rect{252, 0, 60, 60}));
}

TEST_F(SchoolPublicViewTest, FollowThenUnfollowPatchesEveryEqualRecordByItsOwnRequest)
{
    // Two rows share id 1, and a reply is expected to patch every record with that id.
    Value accounts = Value::array({account(1, "8", 1, "0"), account(1, "8", 1, "0"), account(2, "8", 1, "0")});
    open(accounts);
    reply(kAccountFansPath, ok());
    press(0);
    settle(kAccountFansPath, 1);
    // Following sends fansType 1; unfollowing, below, sends 2.
    EXPECT_EQ(requestsTo(kAccountFansPath)[0].fields, (Fields{{"id", kUserId}, {"fansType", "1"}, {"publicOrgId", "1"}}));
    EXPECT_EQ(following(0), "1");
    EXPECT_EQ(following(1), "1");
    EXPECT_EQ(following(2), "0");
    EXPECT_EQ(cell(0).labelStatus()->signal(), SchoolPublicView::CANCEL());
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(shownAlert(), nullptr);

    reply(kAccountFansPath, ok());
    press(1);
    settle(kAccountFansPath, 2);
    EXPECT_EQ(requestsTo(kAccountFansPath)[1].fields, (Fields{{"id", kUserId}, {"fansType", "2"}, {"publicOrgId", "1"}}));
    // Pressing the second copy unfollows, and both copies change back.
    EXPECT_EQ(following(0), "0");
    EXPECT_EQ(following(1), "0");
}

TEST_F(SchoolPublicViewTest, ADelayedReplyPatchesTheRowItWasSentForAndASecondPressWaitsForIt)
{
    open(Value::array({account(1, "8", 1, "0"), account(2, "8", 1, "0")}));
    // The first request is held unanswered until the stalls are released.
    hold(kAccountFansPath, ok());
    press(0);
    ASSERT_TRUE(held(1));
    // The same row again sends nothing while its request runs; another row's press goes.
    press(0);
    reply(kAccountFansPath, ok());
    press(1);
    settle(kAccountFansPath, 2);
    // The last field is the account id, so this second request was sent for row 1, not row 0.
    EXPECT_EQ(requestsTo(kAccountFansPath)[1].fields.back().second, "2");
    // Row 0 is unchanged while its reply is held.
    EXPECT_EQ(following(0), "0");
    EXPECT_EQ(following(1), "1");
    sim().http().releaseStalls();
    // The held reply, answered late, patches the row it was sent for.
    ASSERT_TRUE(pumpUntil([&] { return following(0) == "1"; }));
    EXPECT_EQ(following(1), "1");
    pumpFor();
    // The second press of row 0 while its request was still running sent nothing.
    EXPECT_EQ(requestsTo(kAccountFansPath).size(), 2u);
}

TEST_F(SchoolPublicViewTest, RefusalsAndUnreadableBodiesAreSilentTransportFailuresAlerted)
{
    open(Value::array({account(1, "8", 1, "0")}));
    struct Case {
        const char* name;
        std::function<void()> script;
        bool alert;
    } cases[] = {
        {"refused", [this] { reply(kAccountFansPath, status(2, "no")); }, false},
        {"not JSON", [this] { replyText(kAccountFansPath, "<html>502</html>"); }, false},
        {"empty", [this] { replyText(kAccountFansPath, "\r\n"); }, false},
        {"dropped", [this] { dropConnection(kAccountFansPath); }, true},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        press(0);
        if (c.alert) {
            ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            sim().http().clearScripts();
            pressAlertButton("确定");
        } else {
            // For silent cases, waits until one more request than before has arrived and been
            // handled.
            settle(kAccountFansPath, ++sent);
            pumpFor();
            EXPECT_EQ(shownAlert(), nullptr);
        }
        // Read back from the log, since the dropped case may leave more than one request.
        sent = requestsTo(kAccountFansPath).size();
        // No failure of any kind changes the follow status or leaves a tip.
        EXPECT_EQ(following(0), "0");
        EXPECT_EQ(tipText(), "");
    }
}

TEST_F(SchoolPublicViewTest, RawLineBreaksAreDroppedAndARowOpensItsIntroduction)
{
    start();
    MainBoard::sharedInstance()->selectIndexPage(3);
    board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
    settle(PublicInfoListPath(), 2);
    // The body holds raw CR LF and a raw line feed inside the name, which are dropped, while the
    // escaped "\n" in the description stays a line break.
    const std::string body = "{\"STATUS\":0,\r\n\"result\":[{\"id\":3,\"name\":\"摄\n影社\",\"description\":\"a\\nb\","
                             "\"createUserId\":\"8\",\"publicOrgType\":2}]}";
    replyText(kAccountListPath, body);
    replyText(kAccountListPath, body);
    tapText("校园公众号");
    settle(kAccountListPath, 2);
    ASSERT_EQ(pane().arrayPublic().count(), 1u);
    EXPECT_EQ(cell(0).title()->text(), "摄影社");
    EXPECT_EQ(cell(0).description()->text(), "a\nb");
    // Owner 8 and type 2, so the button is hidden.
    EXPECT_TRUE(cell(0).labelStatus()->isHidden());
    tapText("摄影社");
    advance(1);
    auto* intro = dynamic_cast<PublicIntroBoard*>(top());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->dictInfo()["id"].toInt(), 3);
    // The introduction gets a record with the same id, but not the pane's own object.
    EXPECT_FALSE(intro->dictInfo().sameObject(pane().arrayPublic().at(0)));
}

TEST_F(SchoolPublicViewTest, ThePublishButtonOpensThePostingScreenForTheAccount)
{
    open(Value::array({account(4, 7, 2, "0")}));
    // The owner's button opens the posting screen and sends no follow request.
    press(0);
    advance(1);
    auto* publish = dynamic_cast<PublishBoard*>(top());
    ASSERT_NE(publish, nullptr);
    EXPECT_EQ(publish->dictPublic()["id"].toInt(), 4);
    EXPECT_TRUE(requestsTo(kAccountFansPath).empty());
}

}  // namespace
