/*
 * Exercises the student home page board in its modes. The tests cover which of its four buttons
 * show for a given mode and for the user's own record, the friend-request mode that fetches the
 * user before it builds its buttons, how accepting or rejecting a request marks the stored
 * conversation row, and sending a friend request with or without a verification note. open() sets
 * the user, mode and message, then pushes the board over a first screen so that a pop can be seen
 * in the stack size. shownButtons() encodes visibility as a four-character string, and storedRow()
 * reads back the conversation row that MessageDB holds.
 */
#include "campus/CampusHarness.h"

#include "campus/StudentHomePageBoard.h"
#include "core/BaseButton.h"
#include "core/MessageDB.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

using Board = StudentHomePageBoard;

// id and friendStatus go in as numbers, while friendAuth and noteAuth go in as the text "1" or
// "0"; the cases below depend on these types.
Value user(int id, bool friendAuth, bool noteAuth = true, bool isFriend = false)
{
    return Value::dict({{"id", id},
                        {"nickName", "用户" + std::to_string(id)},
                        {"picUrl", ""},
                        {"friendStatus", isFriend ? 1 : 0},
                        {"friendAuth", friendAuth ? "1" : "0"},
                        {"noteAuth", noteAuth ? "1" : "0"}});
}

class StudentHomePageTest : public CampusHarness {
protected:
    // The page on a stack over a first screen, so that it can pop.
    Board& open(Value dictUser, int mode, Value message = Value())
    {
        // All three setters run before the push, so the board has them when it builds its view.
        page = make<Board>();
        page->setDictUser(std::move(dictUser));
        page->setType(mode);
        page->setDictMessage(std::move(message));
        stack = showScreen(make<ViewController>());
        stack->push(page, false);
        // The layout makes the board build its buttons before the caller inspects them.
        Window::layoutAll();
        return *page;
    }
    // The four buttons' visibility: reject, accept, message, request.
    std::string shownButtons() const
    {
        // '+' marks a visible button and '-' a hidden one, in the order reject, accept, message,
        // request; for example, "--+-" means only the message button shows.
        std::string out;
        for (BaseButton* b : {page->btnReject(), page->btnAccept(), page->btnMessage(), page->btnRequest()})
            out += b->isHidden() ? '-' : '+';
        return out;
    }
    // Reads the first stored friend message, which in these tests is the row from
    // storeRequestRow().
    Value storedRow() const { return MessageDB::sharedInstance()->queryFriendMessage().at(size_t{0}); }

    std::shared_ptr<Board> page;
    BoardStack* stack = nullptr;
};

TEST_F(StudentHomePageTest, TheModeAndTheOwnRecordDecideTheButtonsShown)
{
    struct Case {
        int mode;
        bool own;
        const char* shown;
    } cases[] = {{1, false, "--+-"}, {3, false, "---+"}, {4, false, "----"}, {1, true, "----"},
                 {0, false, "++++"}, {5, false, "++++"}, {0, true, "----"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.own ? " own" : ""));
        // The own id given as a number, the stored one is text: compared as integers.
        open(user(c.own ? 7 : 22, false, false), c.mode);
        EXPECT_EQ(shownButtons(), c.shown);
        EXPECT_EQ(page->type(), c.own ? Board::kModeOwn : c.mode);
        // Clears any alert the opening raised so it cannot answer the next case.
        AlertView::dismissAll();
    }
}

TEST_F(StudentHomePageTest, AFriendRequestPageAsksForTheUserClearsTheUnreadCountAtOnceAndBuildsOnTheReply)
{
    Value row = storeRequestRow();
    // The reply is held back so that the state between the request and its answer can be checked.
    stallReply(Board::kUserInfoPath, envelope(0, user(2002, true)));
    open(Value(), Board::kModeRequest, row);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    auto sent = requestsTo(Board::kUserInfoPath);
    ASSERT_EQ(sent.size(), 1u);
    // The user id is taken from the stored row's request, not from a user dict, which is empty
    // here.
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"id", "userId"}));
    EXPECT_EQ(formFieldOf(sent[0], "userId"), "2002");
    // The unread count is already zero while the user request is still out.
    EXPECT_EQ(storedRow()["unReadCount"].toInt(), 0);
    // No accept button exists until the reply has built the buttons.
    EXPECT_EQ(page->btnAccept(), nullptr);

    releaseAndWait(Board::kUserInfoPath, 1);
    ASSERT_NE(page->btnAccept(), nullptr);
    EXPECT_EQ(shownButtons(), "++--");
    EXPECT_NE(viewWithText("用户2002"), nullptr);
}

TEST_F(StudentHomePageTest, AFailedUserRequestStillLeavesAWayBack)
{
    Value row = storeRequestRow();
    dropConnection(Board::kUserInfoPath);
    open(Value(), Board::kModeRequest, row);
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    pressAlertButton("确定");
    // After a failed user request the buttons are never built, but the bar remains.
    EXPECT_EQ(page->btnAccept(), nullptr);
    ASSERT_NE(page->bar(), nullptr);
    // The bar's first subview serves as the back control; the tick that follows lets the pop
    // finish.
    tap(*page->bar()->subviews().at(0));
    advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(StudentHomePageTest, AnAcceptMarksTheConversationRowOnlyOnceTheServerAgreed)
{
    Value row = storeRequestRow();
    reply(Board::kUserInfoPath, envelope(0, user(2002, true)));
    open(Value(), Board::kModeRequest, row);
    ASSERT_TRUE(waitForRequestsTo(Board::kUserInfoPath, 1));

    // A reply with status 1 must leave the stored row's msgType at 2 and the buttons as they were.
    reply(Board::kAcceptPath, envelope(1));
    tap(*page->btnAccept());
    ASSERT_TRUE(waitForRequestsTo(Board::kAcceptPath, 1));
    EXPECT_EQ(storedRow()["msgType"].toInt(), 2);
    EXPECT_EQ(shownButtons(), "++--");

    reply(Board::kAcceptPath, envelope(0));
    tap(*page->btnAccept());
    ASSERT_TRUE(waitForRequestsTo(Board::kAcceptPath, 2));
    auto sent = requestsTo(Board::kAcceptPath);
    // The accept form carries the request message id from the stored row and processType 1.
    EXPECT_EQ(names(sent[1]), (std::vector<std::string>{"id", "reqMsgId", "processType"}));
    EXPECT_EQ(formFieldOf(sent[1], "reqMsgId"), "m1");
    EXPECT_EQ(formFieldOf(sent[1], "processType"), "1");
    EXPECT_EQ(tipText(), "添加成功");
    EXPECT_EQ(shownButtons(), "--+-");
    // Only the agreed accept turns msgType from 2 to 1 and leaves just the message button.
    EXPECT_EQ(storedRow()["msgType"].toInt(), 1);
}

TEST_F(StudentHomePageTest, ARejectSendsNothingMarksTheRowAndPops)
{
    Value row = storeRequestRow();
    reply(Board::kUserInfoPath, envelope(0, user(2002, true)));
    open(Value(), Board::kModeRequest, row);
    ASSERT_TRUE(waitForRequestsTo(Board::kUserInfoPath, 1));
    // A reject sends no request: it shows its alert, pops the board and sets msgType to -2.
    tap(*page->btnReject());
    advance(1);
    EXPECT_EQ(alertMessage(), "操作成功");
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(storedRow()["msgType"].toInt(), -2);
    pumpFor();
    EXPECT_TRUE(requestsTo(Board::kAcceptPath).empty());
}

TEST_F(StudentHomePageTest, AFriendRequestWithoutVerificationGoesAtOnceAndTurnsThePageIntoAFriends)
{
    reply(Board::kFriendPath, envelope(0));
    open(user(22, false, false), Board::kModeStranger);
    AlertView::dismissAll();
    tap(*page->btnRequest());
    ASSERT_TRUE(waitForRequestsTo(Board::kFriendPath, 1));
    auto sent = requestsTo(Board::kFriendPath)[0];
    // Without friendAuth the request goes at the first tap, and its remark is the fixed text
    // "lll".
    EXPECT_EQ(names(sent), (std::vector<std::string>{"id", "acceptFriendsId", "remark"}));
    EXPECT_EQ(formFieldOf(sent, "acceptFriendsId"), "22");
    EXPECT_EQ(formFieldOf(sent, "remark"), "lll");
    EXPECT_EQ(alertMessage(), "添加好友成功");
    EXPECT_EQ(shownButtons(), "--+-");
}

TEST_F(StudentHomePageTest, AVerificationNoteIsSentAsTypedAndABlankOneNotAtAll)
{
    open(user(22, true, false), Board::kModeStranger);
    AlertView::dismissAll();
    // A 60-character note checks that long notes are sent without being cut.
    const std::string longNote(60, 'x');
    struct Case {
        std::string typed;
        bool sent;
    } cases[] = {{"   ", false}, {"\u3000\u3000", false}, {" \t\u3000", false}, {"  我是王同学 ", true}, {longNote, true}};
    // Counts the requests expected so far, since blank notes send none.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        reply(Board::kFriendPath, envelope(0));
        tap(*page->btnRequest());
        ASSERT_EQ(alertTitle(), "验证申请");
        shownAlert()->textField()->setText(c.typed);
        pressAlertButton("确定");
        if (!c.sent) {
            EXPECT_EQ(tipText(), "请输入身份信息");
            pumpFor();
            EXPECT_EQ(requestsTo(Board::kFriendPath).size(), count);
            // Its mask takes touches until it closes.
            advance(2);
            EXPECT_EQ(tipText(), "");
            continue;
        }
        ASSERT_TRUE(waitForRequestsTo(Board::kFriendPath, ++count));
        // The remark matches the typed text untrimmed.
        EXPECT_EQ(formFieldOf(requestsTo(Board::kFriendPath).back(), "remark"), c.typed);
        EXPECT_EQ(alertMessage(), "发送成功，等待对方验证");
        pressAlertButton("确定");
        // The request can go again.
        EXPECT_EQ(shownButtons(), "---+");
    }
}

TEST_F(StudentHomePageTest, ADoubleTapSendsOneRequestAndTheReplyFreesTheButton)
{
    open(user(22, false, false), Board::kModeStranger);
    AlertView::dismissAll();
    stallReply(Board::kFriendPath, envelope(1));
    tap(*page->btnRequest());
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // This second tap comes while the first request is still held, and it must not send another
    // request.
    tap(*page->btnRequest());
    pumpFor();
    EXPECT_EQ(requestsTo(Board::kFriendPath).size(), 1u);
    releaseAndWait(Board::kFriendPath, 1);
    // The failure's tip and its touch mask close first.
    advance(2);
    // Once the failed reply has been handled, the request button works again.
    EXPECT_EQ(shownButtons(), "---+");
    reply(Board::kFriendPath, envelope(2));
    tap(*page->btnRequest());
    ASSERT_TRUE(waitForRequestsTo(Board::kFriendPath, 2));
    // A status-2 reply shows the "no more results" tip here too.
    EXPECT_EQ(tipText(), "没有更多查询结果");
}

TEST_F(StudentHomePageTest, ABodyThatIsNoJsonObjectIsAFailedRequest)
{
    open(user(22, false, false), Board::kModeStranger);
    AlertView::dismissAll();
    replyText(Board::kFriendPath, "<html>oops</html>");
    tap(*page->btnRequest());
    ASSERT_TRUE(waitForRequestsTo(Board::kFriendPath, 1));
    // A body that is no JSON object is handled like a dropped connection: the network alert shows
    // and the buttons stay as they were.
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(shownButtons(), "---+");
}

}  // namespace
