/*
 * Tests the conversation list on the user centre's first panel. start() seeds the message store
 * with five conversations, one a minute older than the last, and the chat store with one message
 * per friend, then starts the app. The tests check how rows show pictures and unread badges, and
 * which board a tap opens by msgType. They also check that in class the chat opens on the in-class
 * stack, and that a swipe removes one friend from both stores. A "newMessage" notice brings the
 * conversation panel back to the front.
 */
#include "StoreTestSupport.h"
#include "support/AppHarness.h"

#include "campus/StudentHomePageBoard.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/DataUtils.h"
#include "core/shell/MainBoard.h"
#include "inclass/ListenMainBoard.h"
#include "messaging/ChatBoard.h"
#include "messaging/ContactListView.h"
#include "messaging/MessageCell.h"
#include "messaging/MessageView.h"
#include "messaging/UserCenterBoard.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SignalSegmentedControl.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// kind goes to msgType, contentType 2 marks a picture, and unread is the count as text, "0"
// meaning none.
struct Entry {
    const char* friendId;
    long long kind;
    long long contentType;
    const char* content;
    const char* unread;
};

// Newest first as the list shows them: each entry a minute older than the one before.
const Entry kEntries[] = {
    {"21", 1, 2, "http://127.0.0.1/a.png", "1"}, {"22", 2, 1, "请加我为好友", "0"}, {"23", -2, 1, "忽略了", "0"},
    {"24", 3, 1, "第三种", "2"},                  {"25", 4, 1, "第四种", "0"},
};

// Tab 4 chosen, its screen.
UserCenterBoard* userCenter()
{
    // Selects tab 4 and looks its screen up by tab name; null if that screen is not a
    // UserCenterBoard.
    MainBoard::sharedInstance()->selectIndexPage(4);
    return dynamic_cast<UserCenterBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(4)));
}

class ConversationListTest : public AppHarness {
protected:
    void start()
    {
        signIn();
        // Counts down from 10:59, so the first entry is the newest and the list shows kEntries in
        // order.
        int minute = 59;
        for (const Entry& e : kEntries) {
            MessageDB::sharedInstance()->insert(Value::dict({{"id", std::string("m") + e.friendId},
                                                             {"sendId", e.friendId},
                                                             {"sendName", std::string("用户") + e.friendId},
                                                             {"sendPic", ""},
                                                             {"unReadCount", e.unread},
                                                             {"newMessage", e.content},
                                                             {"sendDate", "20160301 10:" + std::to_string(minute--) + ":00"},
                                                             {"msgType", e.kind},
                                                             {"contentType", e.contentType},
                                                             {"friendId", e.friendId},
                                                             {"friendName", std::string("用户") + e.friendId}}));
            // Each friend also gets a chat row, so a delete can be checked in both stores.
            ChatDB::sharedInstance()->insert(chatMessage(std::string("c") + e.friendId, e.friendId, 1, "hi", "20160301 09:00:00"));
        }
        startApp();
    }

    // Tab 4 chosen once; its conversation panel.
    UserCenterBoard* openCentre()
    {
        centre_ = userCenter();
        advance(1);
        return centre_;
    }
    MessageView& list() { return *centre_->viewMessage(); }
    UserCenterBoard* centre_ = nullptr;
    MessageCell& cell(int row)
    {
        // Lays out first so the visible rows have cells.
        Window::layoutAll();
        return *dynamic_cast<MessageCell*>(list().tableView()->cellForRow({0, row}));
    }
    static std::string storedFriends()
    {
        // Each store's friend ids joined by commas and sorted, message store before chat store.
        return readStoreColumn(messageStorePath(), "SELECT friendId FROM message ORDER BY friendId") + " / " +
               readStoreColumn(chatStorePath(), "SELECT sendUserId FROM chat ORDER BY sendUserId");
    }
};

TEST_F(ConversationListTest, RowsShowPicturesAsATagAndBadgesOnlyWhenUnread)
{
    start();
    ASSERT_NE(openCentre(), nullptr);
    ASSERT_EQ(list().tableView()->numberOfRows(0), static_cast<int>(std::size(kEntries)));
    for (int row = 0; row < static_cast<int>(std::size(kEntries)); ++row) {
        const Entry& e = kEntries[row];
        SCOPED_TRACE(e.friendId);
        MessageCell& c = cell(row);
        // A picture message shows the "[图片]" tag, not its address.
        EXPECT_EQ(c.textLabelView()->text(), e.contentType == 2 ? "[图片]" : e.content);
        bool unread = std::string(e.unread) != "0";
        EXPECT_EQ(!c.badgeView()->isHidden(), unread);
        if (unread) {
            EXPECT_EQ(c.badge()->text(), e.unread);
        }
    }
}

TEST_F(ConversationListTest, ATapOpensTheUserPageForRequestsAndTheChatOtherwise)
{
    start();
    ASSERT_NE(openCentre(), nullptr);
    BoardStack& stack = *MainBoard::sharedInstance()->stack();
    for (int row = 0; row < static_cast<int>(std::size(kEntries)); ++row) {
        const Entry& e = kEntries[row];
        SCOPED_TRACE(e.kind);
        tap(cell(row));
        advance(BoardStack::kPushDuration);
        // Friend requests (2) and ignored ones (−2) open the user page in mode 2 with the message;
        // kinds 1, 3 and 4 open the chat with that friend.
        if (e.kind == 2 || e.kind == -2) {
            auto* page = dynamic_cast<StudentHomePageBoard*>(stack.topViewController());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->type(), 2);
            EXPECT_EQ(page->dictMessage()["friendId"].toText(), e.friendId);
            EXPECT_EQ(page->dictMessage()["msgType"].toInt(), e.kind);
        } else {
            auto* chat = dynamic_cast<ChatBoard*>(stack.topViewController());
            ASSERT_NE(chat, nullptr);
            EXPECT_EQ(chat->dictFriend()["id"].toText(), e.friendId);
            EXPECT_EQ(chat->dictFriend()["nickName"].toText(), std::string("用户") + e.friendId);
        }
        // Pops without animation, then lets the list settle before the next tap.
        stack.pop(false);
        advance(1);
    }
}

TEST_F(ConversationListTest, InClassTheChatOpensOnTheInClassStack)
{
    start();
    ASSERT_TRUE(enterClass(lesson(12)));
    // A panel made by hand, not the centre's, loaded the way the centre does, with contents before
    // messages.
    MessageView view(Rect{0, 0, 320, 400});
    view.loadContent();
    view.loadMessage();
    BoardStack* classStack = ListenMainBoard::sharedInstance()->stack();
    ASSERT_NE(classStack, nullptr);
    size_t before = classStack->viewControllers().size();
    view.didSelectRow(*view.tableView(), {0, 0});
    advance(BoardStack::kPushDuration);
    // The chat is pushed onto the in-class stack, not the main one.
    ASSERT_EQ(classStack->viewControllers().size(), before + 1);
    EXPECT_NE(dynamic_cast<ChatBoard*>(classStack->topViewController()), nullptr);
}

TEST_F(ConversationListTest, ASwipeDeletesThatFriendOnlyFromBothStores)
{
    start();
    ASSERT_NE(openCentre(), nullptr);
    int badges = 0;
    // Counts any "badge" notice while the delete runs; the observer is removed before checks, as
    // the lambda holds a local by reference.
    NoticeCenter::shared().addObserver(this, "badge", [&](const Notice&) { ++badges; });
    // Row 1 is friend 22; only that id leaves both stores.
    list().commitDeleteRow(*list().tableView(), {0, 1});
    advance(1);
    NoticeCenter::shared().removeObserver(this);
    EXPECT_EQ(badges, 0);
    EXPECT_EQ(list().tableView()->numberOfRows(0), static_cast<int>(std::size(kEntries)) - 1);
    EXPECT_EQ(storedFriends(), "21,23,24,25 / 21,23,24,25");
}

TEST_F(ConversationListTest, ANewMessageBringsTheConversationsToTheFront)
{
    start();
    UserCenterBoard* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // Selects the colleague segment, index 2, and brings its panel to the top.
    tapText("我的同行");
    advance(1);
    EXPECT_EQ(centre->segment()->selectedSegmentIndex(), 2);
    ASSERT_NE(centre->viewTeacher(), nullptr);
    EXPECT_EQ(centre->view()->subviews().back().get(), static_cast<View*>(centre->viewTeacher()));
    // The switch back to segment 0 is checked right after post, with no advance in between.
    NoticeCenter::shared().post("newMessage");
    EXPECT_EQ(centre->segment()->selectedSegmentIndex(), 0);
    EXPECT_EQ(centre->view()->subviews().back().get(), static_cast<View*>(centre->viewMessage()));
}

}  // namespace
