/*
 * Tests MessageRequest, the shared poller of get_all_msg.action, against the simulated HTTP server
 * and the manually advanced run loop clock. The tests check what each poll sends and when polls go
 * out while signed out, at the normal 20 s rate and at the chat 5 s rate. They also check how
 * held, unanswered and non-success replies are handled. A successful reply leaves rows in the chat
 * and conversation stores, badge keys in UserDefaults, one "badge" notice and the status bar
 * notice. The fixture signs in user 1024, resets both shared singletons and the local stores,
 * removes the badge keys, and records each "badge" notice into trace. TearDown removes the
 * observer first, then resets the same state.
 */
#include "StoreTestSupport.h"
#include "core/CoreSimTest.h"

#include "core/MessageStatusBar.h"
#include "messaging/ChatRegistration.h"
#include "messaging/MessageRequest.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/NoticeCenter.h"
#include "platform/ui/Label.h"

using platform::JsonCodec;
using platform::UserDefaults;
using platform::Value;
using schoolsim::SimFields;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// The path every poll goes to. polls() counts the requests sent to it since the last
// clearRequests.
const char* kMessagePath = "app/common/get_all_msg.action";
// Removed in SetUp, so a key that exists in a test was written by that test's polls.
const char* kBadgeKeys[] = {"friendBadge", "publicBadge", "publicBadgeNum", "messageBadge", "messageBadgeNum"};

// A registered chat that writes down its reloads into a shared trace.
class FakeChat : public ChatRegistration {
public:
    // The trace is not owned. The fixture's trace member must outlive the chat.
    FakeChat(std::string partner, std::string* trace) : partner_(std::move(partner)), trace_(trace) {}
    std::string chatPartnerId() const override { return partner_; }
    // Writes into the same trace as onBadge, so a test can check that the reload comes after the
    // badge.
    void loadCache() override { *trace_ += "loadCache;"; }

private:
    std::string partner_;
    std::string* trace_;
};

class MessageRequestTest : public CoreSimTest {
protected:
    void SetUp() override
    {
        CoreSimTest::SetUp();
        // A fresh poller per test: the test's first sharedInstance call creates it, and creating
        // it sends the first poll.
        MessageRequest::resetSharedInstance();
        MessageStatusBar::resetSharedInstance();
        dropLocalStores();
        for (const char* key : kBadgeKeys) UserDefaults::standard().remove(key);
        // Id 1024 and session "S-9" are what the request test expects as the posted id field and
        // the sessionId header.
        LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":1024,"sessionId":"S-9","nickName":"王老师"})"));
        LoginStore::setHasLogin(true);
        // The observer is keyed on this fixture and removed in TearDown before anything else is
        // reset.
        platform::NoticeCenter::shared().addObserver(this, "badge", [this](const platform::Notice&) { onBadge(); });
    }

    void TearDown() override
    {
        platform::NoticeCenter::shared().removeObserver(this);
        MessageRequest::resetSharedInstance();
        MessageStatusBar::resetSharedInstance();
        dropLocalStores();
        CoreSimTest::TearDown();
    }

    // Virtual so BadgeAfterCommitTest can also read the stores at the instant the notice arrives.
    virtual void onBadge() { trace += "badge;"; }

    static MessageRequest& poller() { return *MessageRequest::sharedInstance(); }
    size_t polls() const { return sim_->http().requestsTo(kMessagePath).size(); }

    // Every later poll is answered with these items (STATUS 0).
    void answerWith(std::initializer_list<Value> items)
    {
        // A STATUS 0 reply whose result holds the given items, serialised as JSON.
        Value body = Value::dict({{"STATUS", 0}, {"result", Value::array(items)}});
        // always() makes every later poll get this reply until the script is replaced or the
        // scripts are cleared.
        http().script(kMessagePath, SimScript::replyWith(SimReply::json(JsonCodec::serialize(body))).always());
    }

    // Waits (real time) until the poll out has been answered and handled.
    void settle() { ASSERT_TRUE(pumpUntil([] { return !poller().isRequest(); })); }

    // Moves the clock one second at a time up to `until`, letting each poll be answered, and
    // gives the whole seconds at which polls went out, e.g. "0 20 40". Polls not yet reported
    // count as sent now.
    std::string pollTimes(double until)
    {
        std::string times;
        // The clock's count is in microseconds, so dividing by 1e6 gives seconds.
        auto now = [] { return platform::RunLoop::main().now().count() / 1e6; };
        // Waits for the poll in flight, then stamps each poll not yet reported with the current
        // second rounded to the nearest.
        auto note = [&] {
            settle();
            for (; reported_ < polls(); ++reported_)
                times += (times.empty() ? "" : " ") + std::to_string(int(now() + 0.5));
        };
        // This first note catches a poll sent before any clock step, such as the one sent at
        // creation.
        note();
        // The epsilon stops floating drift from adding a step. For example, pollTimes(7) from 0
        // steps exactly to 1, 2, ..., 7.
        while (now() < until - 1e-9) {
            advance(1);
            note();
        }
        return times;
    }

    // The polls so far are not to be reported by pollTimes.
    void forgetPolls()
    {
        settle();
        // Marks every poll so far as reported, so pollTimes lists only later ones.
        reported_ = polls();
    }

    static std::string noticeText() { return MessageStatusBar::sharedInstance()->messageLabel()->text(); }
    static bool noticeShown() { return !MessageStatusBar::sharedInstance()->isHidden(); }

    std::string trace;

private:
    // Number of polls already turned into times. Only forgetPolls and pollTimes advance it.
    size_t reported_ = 0;
};

TEST_F(MessageRequestTest, PollIsAPostWithTheUserIdAndSession)
{
    struct Case {
        const char* what;
        const char* record;
        SimFields fields;
        bool session;
    };
    // The id is sent as a field only when the record has one, and a text id such as "u-7" goes as
    // is. The sessionId header is sent only when the record holds a session.
    for (const Case& c : {Case{"full record", R"({"id":1024,"sessionId":"S-9"})", {{"id", "1024"}}, true},
                          Case{"record without id", R"({"sessionId":"S-9"})", {}, true},
                          Case{"record without session", R"({"id":"u-7"})", {{"id", "u-7"}}, false}}) {
        SCOPED_TRACE(c.what);
        // Resetting makes the sharedInstance call below create a new poller, whose creation sends
        // exactly one poll.
        MessageRequest::resetSharedInstance();
        http().clearRequests();
        LoginStore::replaceOwnRecord(JsonCodec::parse(c.record));

        // Debug logging is enabled only around creation. The captured log must name the path with
        // tag 9527.
        platform::setDebugLogEnabled(true);
        testing::internal::CaptureStderr();
        MessageRequest::sharedInstance();
        std::string log = testing::internal::GetCapturedStderr();
        platform::setDebugLogEnabled(false);
        settle();

        auto received = http().requestsTo(kMessagePath);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_EQ(received[0].fields, c.fields);
        EXPECT_EQ(received[0].hasHeader("sessionId"), c.session);
        if (c.session) {
            EXPECT_EQ(received[0].header("sessionId"), "S-9");
        }
        EXPECT_NE(log.find("get_all_msg.action tag 9527"), std::string::npos) << log;
    }
}

TEST_F(MessageRequestTest, SignedOutAtCreationNothingUntilSignInThenEveryTwentySeconds)
{
    // With hasLogin removed, the poller is created signed out.
    UserDefaults::standard().remove("hasLogin");
    MessageRequest::sharedInstance();
    advance(60);
    // Signed out, setModel starts no poll, and the count stays 0 through 120 s.
    poller().setModel(false);   // still signed out: nothing
    advance(60);
    EXPECT_EQ(polls(), 0u);

    LoginStore::setHasLogin(true);
    // Signed in at 120 s, setModel(false) polls at once and then every 20 s: 120, 140, 160, 180.
    poller().setModel(false);
    EXPECT_EQ(pollTimes(180), "120 140 160 180");
}

TEST_F(MessageRequestTest, ChatRateOnEnteringAndNormalRateOnLeavingEachPollAtOnce)
{
    // Start-up while signed in: the second immediate tick finds the first poll still out.
    MessageRequest::sharedInstance()->setModel(false);
    // Only the creation poll at 0 is reported up to 7 s.
    EXPECT_EQ(pollTimes(7), "0");
    // At 7 s the chat rate polls at once and then every 5 s: 7, 12, 17.
    poller().setModel(true);
    EXPECT_EQ(pollTimes(18), "7 12 17");
    // At 18 s the normal rate polls at once and then every 20 s: 18, 38, 58.
    poller().setModel(false);
    EXPECT_EQ(pollTimes(60), "18 38 58");
}

TEST_F(MessageRequestTest, AHeldReplySkipsTheTickWithoutQueueingIt)
{
    // The first poll is held unanswered, so isRequest stays true.
    http().script(kMessagePath, SimScript::stalled());
    MessageRequest::sharedInstance();
    ASSERT_TRUE(http().waitForRequests(1));
    // The tick at 20 s finds the poll still out and sends nothing, so the count stays at 1.
    advance(20);
    pumpFor(100);
    EXPECT_TRUE(poller().isRequest());
    EXPECT_EQ(polls(), 1u);

    advance(5);
    // Released at 25 s. The skipped 20 s tick is not sent late, and the next polls go at 40 and
    // 60.
    http().releaseStalls();
    forgetPolls();
    EXPECT_EQ(pollTimes(60), "40 60");
}

TEST_F(MessageRequestTest, SettingTheChatRateWhilePollingSendsNothingAndKeepsItsOwnRhythm)
{
    http().script(kMessagePath, SimScript::stalled());
    MessageRequest::sharedInstance();
    ASSERT_TRUE(http().waitForRequests(1));
    advance(1);
    // Changing the rate while a poll is out sends nothing. It restarts the 5 s rhythm from 1 s, so
    // ticks fall at 6, 11 and 16.
    poller().setModel(true);   // at 1 s, while the first poll is out
    pumpFor(100);
    EXPECT_EQ(polls(), 1u);

    advance(2);   // answered at 3 s
    http().releaseStalls();
    forgetPolls();
    // Ticks at 6, 11, 16 counted from the change of rate, not from the answer.
    EXPECT_EQ(pollTimes(16), "6 11 16");
}

TEST_F(MessageRequestTest, APollNeverAnsweredFailsAfterTwoMinutes)
{
    http().script(kMessagePath, SimScript::stalled());
    MessageRequest::sharedInstance();
    ASSERT_TRUE(http().waitForRequests(1));
    advance(3);
    // The poll sent at 0 is still held, so the ticks at 23 s and later are skipped.
    poller().setModel(false);   // ticks at 23, 43, ... 123, all but the last skipped
    // 3 + 116.9 = 119.9 s, still under two minutes since the poll went out at 0, so the poll is
    // still out.
    advance(116.9);
    pumpFor(50);
    EXPECT_TRUE(poller().isRequest());
    // At 120.1 s the held poll fails. A failure posts no badge and sends nothing new.
    advance(0.2);
    ASSERT_TRUE(pumpUntil([] { return !poller().isRequest(); }));
    EXPECT_EQ(polls(), 1u);
    EXPECT_EQ(trace, "");   // a failure posts nothing
    forgetPolls();
    // The 123 s tick is the first poll after the failure.
    EXPECT_EQ(pollTimes(123), "123");
}

TEST_F(MessageRequestTest, AfterLogOutATickSendsNothing)
{
    MessageRequest::sharedInstance();
    forgetPolls();
    // Signed out after the creation poll. setModel(true) and the ticks through 60 s then send
    // nothing.
    LoginStore::setHasLogin(false);
    poller().setModel(true);
    advance(60);
    pumpFor(50);
    EXPECT_EQ(polls(), 1u);

    // Signing in again sends nothing by itself. The next poll goes out at 80 s.
    LoginStore::setHasLogin(true);
    EXPECT_EQ(pollTimes(80), "80");
}

TEST_F(MessageRequestTest, BadgeCountsComeFromTheFirstItemOfEachKind)
{
    // Two items each of kind 5 and kind 6. Only the first of each kind sets a count, "3" and "0".
    answerWith({chatMessage("p1", "900", 5, "3", "20160301 10:00:00"),
                chatMessage("n1", "901", 6, "0", "20160301 10:00:00"),
                chatMessage("p2", "900", 5, "7", "20160301 10:00:01"),
                chatMessage("n2", "901", 6, "9", "20160301 10:00:01")});
    MessageRequest::sharedInstance();
    forgetPolls();

    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.get("publicBadgeNum"), Value("3"));
    EXPECT_EQ(defaults.get("messageBadgeNum"), Value("0"));
    // messageBadge is raised even though its count is "0".
    EXPECT_TRUE(defaults.boolForKey("publicBadge"));
    EXPECT_TRUE(defaults.boolForKey("messageBadge"));
    // Badge kinds raise no friends flag and show no notice. The reply still posts exactly one
    // badge.
    EXPECT_FALSE(defaults.has("friendBadge"));
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(trace, "badge;");

    // A later reply replaces the counts, never adds to them; a chat message raises the
    // friends flag and leaves the counts alone.
    answerWith({chatMessage("n3", "901", 6, "4", "20160301 10:00:02"),
                chatMessage("m1", "11", 1, "hi", "20160301 10:00:03")});
    // The second reply goes out at 20 s. Its kind 6 count replaces "0" with "4", and its chat
    // message raises friendBadge.
    EXPECT_EQ(pollTimes(20), "20");
    EXPECT_EQ(defaults.get("messageBadgeNum"), Value("4"));
    EXPECT_EQ(defaults.get("publicBadgeNum"), Value("3"));
    EXPECT_TRUE(defaults.boolForKey("friendBadge"));
}

// Checks, at the moment "badge" arrives, what another connection sees in the files.
class BadgeAfterCommitTest : public MessageRequestTest {
protected:
    // Reads both store files over a separate connection inside the notice. Rows seen here were
    // committed before the badge was posted.
    void onBadge() override
    {
        MessageRequestTest::onBadge();
        chatRows = readStoreColumn(chatStorePath(), "SELECT id FROM chat ORDER BY rowid");
        conversation = readStoreColumn(messageStorePath(),
                                       "SELECT id || ' ' || newMessage || ' ' || sendDate || ' ' || unReadCount "
                                       "FROM message WHERE userId = '1024'");
        friendBadge = UserDefaults::standard().boolForKey("friendBadge");
    }

    std::string chatRows;
    std::string conversation;
    bool friendBadge = false;
};

TEST_F(BadgeAfterCommitTest, BadgeIsPostedOnceBothStoresHaveCommittedTheReply)
{
    answerWith({chatMessage("a", "11", 1, "new", "20160301 10:00:05"),
                chatMessage("b", "11", 1, "old", "20160301 10:00:00")});
    MessageRequest::sharedInstance();
    settle();
    EXPECT_EQ(trace, "badge;");
    EXPECT_EQ(chatRows, "a,b");
    // One row for friend 11: the id comes from b, while the text and date come from a, and the
    // count is 2 for the two items.
    EXPECT_EQ(conversation, "b new 20160301 10:00:05 2");
    EXPECT_TRUE(friendBadge);
}

TEST_F(MessageRequestTest, RepliesThatAreNotASuccessFileNothing)
{
    struct Case {
        const char* what;
        SimScript script;
    };
    // Four failures: STATUS 2, STATUS 1 even with items, an HTML 503 and a dropped connection.
    for (const Case& c : {Case{"status 2", SimScript::replyWith(SimReply::json(R"({"STATUS":2,"result":[]})"))},
                          Case{"status 1 with items",
                               SimScript::replyWith(SimReply::json(
                                   R"({"STATUS":1,"result":[{"id":"x","msgType":1,"sendUserId":"11"}]})"))},
                          Case{"server error page", SimScript::replyWith(SimReply::text("<html>busy</html>", "text/html", 503))},
                          Case{"dropped connection", SimScript::drop()}}) {
        SCOPED_TRACE(c.what);
        MessageRequest::resetSharedInstance();
        // Stores are dropped per case, so the checks below show the failed reply never opened
        // either store.
        dropLocalStores();
        http().clearRequests();
        SimScript script = c.script;
        http().script(kMessagePath, script.always());
        MessageRequest::sharedInstance();
        settle();
        EXPECT_EQ(trace, "");
        EXPECT_FALSE(platform::ModelBase::hasSharedInstance<ChatDB>());
        EXPECT_FALSE(platform::ModelBase::hasSharedInstance<MessageDB>());
        EXPECT_FALSE(UserDefaults::standard().has("friendBadge"));
        // The next tick polls again.
        http().clearScripts();
        advance(20);
        settle();
        EXPECT_EQ(trace, "badge;");
        trace.clear();
    }
}

TEST_F(MessageRequestTest, NoticeShowsAfterItsAnimationAndHidesTwoSecondsAfterTheReply)
{
    answerWith({chatMessage("m1", "11", 1, "hi", "20160301 10:00:00")});
    MessageRequest::sharedInstance();
    settle();
    // The bar is shown at once with empty text. The notice text appears only after 0.5 s of
    // animation.
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(noticeText(), "");
    advance(0.5);
    EXPECT_EQ(noticeText(), MessageRequest::kNewMessageNotice);
    // At 2 s after the reply the alpha is 0. At 2.5 s the bar is hidden and its text cleared.
    advance(1.5);   // 2 s after the reply the fade begins
    EXPECT_EQ(MessageStatusBar::sharedInstance()->alpha(), 0);
    advance(0.5);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(noticeText(), "");
}

TEST_F(MessageRequestTest, OpenChatReloadsAfterBadgeAndOnlyItsPartnerCountsAsRead)
{
    MessageRequest::sharedInstance();
    settle();
    trace.clear();
    // Registers an open chat with partner "42" that writes its reloads into the fixture's trace.
    poller().setChatBoard(std::make_shared<FakeChat>("42", &trace));
    answerWith({chatMessage("m1", "11", 1, "from another", "20160301 10:00:01"),
                chatMessage("m2", "42", 1, "from the partner", "20160301 10:00:00")});
    // setModel(true) polls at once, and that reply is handled with the chat open.
    poller().setModel(true);
    settle();
    EXPECT_EQ(trace, "badge;loadCache;");
    // Only the partner's row is filed as read. Friend 11 keeps 1 unread.
    EXPECT_EQ(readStoreColumn(messageStorePath(), "SELECT friendId || ':' || unReadCount FROM message ORDER BY friendId"),
              "11:1,42:0");
    EXPECT_TRUE(noticeShown());

    // Unregistered: nothing more to reload.
    poller().setChatBoard(nullptr);
    answerWith({});
    poller().setModel(false);
    settle();
    EXPECT_EQ(trace, "badge;loadCache;badge;");
}

}  // namespace

namespace {

// Every later poll is answered with this body.
void answerWithBody(schoolsim::SimHttpServer& server, const std::string& body)
{
    // Unlike answerWith, this takes a raw body, so malformed items can be sent as written.
    server.script(kMessagePath, SimScript::replyWith(SimReply::json(body)).always());
}

std::string rowCount(const std::string& path, bool chat)
{
    // Counts every row of the chat table or the message table.
    return chat ? readStoreColumn(path, "SELECT count(*) FROM chat") : readStoreColumn(path, "SELECT count(*) FROM message");
}


TEST_F(MessageRequestTest, ItemsWithoutAMessageAreNeitherStoredNorLookedUp)
{
    // 60 KB of empty objects, then items that each lack one thing a message needs, and one
    // badge count, which names no sender.
    std::string body = R"({"STATUS":0,"result":[)";
    // 20000 times "{}," is 60000 bytes.
    for (int i = 0; i < 20000; ++i) body += "{},";
    // Items with a non-integer or null msgType, no sender or an empty sender, and non-objects are
    // all dropped. Only the final kind 5 count, which has no sender, is kept in the chat store.
    body += R"({"msgType":"chat","sendUserId":"11"},{"msgType":1.5,"sendUserId":"11"},{"msgType":null,"sendUserId":"11"},)"
            R"({"msgType":1},{"msgType":1,"sendUserId":""},[1],"text",7,)"
            R"({"id":"count","msgType":5,"content":"4"}]})";
    answerWithBody(http(), body);

    MessageRequest::sharedInstance();
    settle();
    EXPECT_EQ(rowCount(chatStorePath(), true), "1");
    EXPECT_EQ(readStoreColumn(chatStorePath(), "SELECT id FROM chat"), "count");
    EXPECT_EQ(rowCount(messageStorePath(), false), "0");
    EXPECT_EQ(UserDefaults::standard().get("publicBadgeNum"), Value("4"));
    EXPECT_FALSE(UserDefaults::standard().has("friendBadge"));

    // The next poll brings the same again: still nothing more kept.
    EXPECT_EQ(pollTimes(20), "0 20");
    EXPECT_EQ(rowCount(chatStorePath(), true), "2");
    EXPECT_EQ(rowCount(messageStorePath(), false), "0");
}

TEST_F(MessageRequestTest, ALongReplyIsFiledWholeOverSeveralBatchesAndTheBadgeComesOnce)
{
    // Three full batches plus 7, so filing spans several batches with a remainder.
    const int items = 3 * static_cast<int>(MessageRequest::kFilingBatch) + 7;
    Value list = Value::array();
    for (int i = 0; i < items; ++i)
        list.append(chatMessage("m" + std::to_string(i), Value(std::to_string(100 + i)), 1, "hi", "20160301 10:00:00"));
    answerWithBody(http(), JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"result", list}})));

    MessageRequest::sharedInstance();
    settle();
    EXPECT_EQ(rowCount(chatStorePath(), true), std::to_string(items));
    EXPECT_EQ(MessageDB::sharedInstance()->queryFriendMessage().count(), static_cast<size_t>(items));
    // However many batches the filing takes, the badge is posted once.
    EXPECT_EQ(trace, "badge;");
}

}  // namespace
