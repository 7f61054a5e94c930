/*
 * Tests the chat store: which rows a conversation query returns and in what order, how a stored
 * row reads back, how deleting a conversation spares other partners and users, how an unopenable
 * file is reported, and how much engine memory sorting a history takes. Each test inserts messages
 * built by chatMessage or sentMessage and reads them back through historyIds. Signing in as
 * another user changes whose rows the query and the delete act on.
 */
#include "StoreTestSupport.h"

using platform::Value;

namespace {

class ChatDBTest : public StoreTest {
protected:
    // A message the user ("7") sent to a partner, as the chat screen files it.
    static Value sentMessage(const std::string& id, const std::string& partner, const std::string& content,
                             const std::string& sendDate)
    {
        Value message = chatMessage(id, Value("7"), 1, content, sendDate);
        message.set("receiveId", Value(partner));
        message.set("friendName", Value("name-" + partner));
        return message;
    }

    // Joins the ids the query returns, in its order, with commas, so an empty result reads as "".
    static std::string historyIds(const Value& friendId)
    {
        std::string out;
        Value rows = chats().queryFriendMessage(friendId);
        for (const Value& row : rows.elements())
            out += (out.empty() ? "" : ",") + row["id"].toText();
        return out;
    }
};

TEST_F(ChatDBTest, AChatReadsBothDirectionsOldestFirst)
{
    // Rows go in out of date order, so the expected list shows the query sorts by sendDate, not by
    // insertion.
    chats().insert(chatMessage("in-2", "11", 1, "second", "20160301 10:00:05"));
    chats().insert(sentMessage("out-3", "11", "third", "20160301 10:00:09"));
    chats().insert(chatMessage("in-1", "11", 1, "first", "20160301 10:00:01"));
    chats().insert(sentMessage("out-1b", "11", "also first", "20160301 10:00:03"));
    // Not part of this chat: another partner, other kinds, a message of 11 to someone else.
    chats().insert(chatMessage("other", "12", 1, "other partner", "20160301 10:00:02"));
    chats().insert(sentMessage("to-12", "12", "to other partner", "20160301 10:00:02"));
    // Kinds 2 and 9 come from partner 11 but stay out of the history; only kind 1 is expected.
    chats().insert(chatMessage("request", "11", 2, "request", "20160301 10:00:04"));
    chats().insert(chatMessage("friends", "11", 9, "friends", "20160301 10:00:04"));
    // Sent by 11 but received by user 9, not the signed-in user 7, so it is left out.
    Value elsewhere = chatMessage("elsewhere", "11", 1, "to user 9", "20160301 10:00:04");
    elsewhere.set("receiveId", Value("9"));
    chats().insert(elsewhere);

    EXPECT_EQ(historyIds(Value("11")), "in-1,out-1b,in-2,out-3");
    // A numeric partner id finds the same rows as its text form.
    EXPECT_EQ(historyIds(Value(11)), "in-1,out-1b,in-2,out-3");
    EXPECT_EQ(historyIds(Value("13")), "");
}

TEST_F(ChatDBTest, ARowReadsBackAsTextWithTheReceiverAndGroupPicture)
{
    // The sender id 11 and the group id 5 go in as numbers but are expected back as the texts "11"
    // and "5".
    Value message = chatMessage("m1", Value(11), 1, "hello", "20160301 10:00:00");
    message.set("groupId", Value(5));
    message.set("groupName", Value("三年二班"));
    message.set("groupPic", Value("http://127.0.0.1/g.png"));
    chats().insert(message);

    Value rows = chats().queryFriendMessage(Value("11"));
    ASSERT_EQ(rows.count(), 1u);
    // The group picture set as groupPic is expected back under groupPicUrl.
    Value expected = Value::dict({{"id", "m1"},
                                  {"sendDate", "20160301 10:00:00"},
                                  {"msgType", "1"},
                                  {"contentType", "1"},
                                  {"content", "hello"},
                                  {"sendUserId", "11"},
                                  {"sendUserName", "name-11"},
                                  {"sendUserPic", "http://127.0.0.1/p/11.png"},
                                  {"userId", "7"},
                                  {"marking", "1"},
                                  {"groupId", "5"},
                                  {"groupName", "三年二班"},
                                  {"groupPicUrl", "http://127.0.0.1/g.png"}});
    EXPECT_EQ(rows[0], expected) << rows[0].description();
}

TEST_F(ChatDBTest, DeletingAConversationLeavesOtherPartnersAndOtherUsers)
{
    chats().insert(chatMessage("in", "11", 1, "in", "20160301 10:00:00"));
    chats().insert(chatMessage("request", "11", 2, "request", "20160301 10:00:00"));
    chats().insert(sentMessage("out", "11", "out", "20160301 10:00:01"));
    chats().insert(chatMessage("keep-12", "12", 1, "other partner", "20160301 10:00:02"));
    // This row is filed for user 8, so user 8 sees only it in the chat with 11.
    signIn(Value("8"));
    chats().insert(chatMessage("keep-8", "11", 1, "for user 8", "20160301 10:00:03"));
    EXPECT_EQ(historyIds(Value("11")), "keep-8");

    signIn(Value("7"));
    EXPECT_EQ(historyIds(Value("11")), "in,out");
    chats().deleteFriendMessage(Value::dict({{"friendId", "11"}}));

    EXPECT_EQ(historyIds(Value("11")), "");
    // The file itself is read here, showing the kind-2 "request" row with 11 was deleted too, even
    // though the history never listed it.
    EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat ORDER BY rowid"), "keep-12,keep-8");
}

TEST_F(ChatDBTest, AFileThatCannotBeOpenedIsLoggedAndFindsNothing)
{
    // The folder does not exist, so the store cannot open its file.
    std::string path = platform::AppPaths::documentsDir() + "/missing-folder/chat.sqlite";
    std::shared_ptr<ChatDB> store;
    EXPECT_NE(logOf([&] { store = platform::ModelBase::create<ChatDB>(path); }).find("数据库打开失败"),
              std::string::npos);
    std::string log = logOf([&] {
        // Insert and query still run, returning no rows and logging the operation failure checked
        // below.
        store->insert(chatMessage("in", "11", 1, "in", "20160301 10:00:00"));
        EXPECT_EQ(store->queryFriendMessage(Value("11")).count(), 0u);
    });
    EXPECT_NE(log.find("数据库操作数据失败!"), std::string::npos);
}

// Reading a chat holds at most about one of its texts at a time in the store's engine: the
// history is sorted by the rows' places, not with every row's text copied into the sorter.
TEST_F(ChatDBTest, ReadingAChatHoldsOneTextAtATimeNotTheSortedWhole)
{
    // 2 << 20 is 2 MiB per text.
    const std::string text(2 << 20, 'x');
    for (int i = 0; i < 4; ++i)
        chats().insert(chatMessage("in-" + std::to_string(i), "11", 1, text, "20160301 10:00:0" + std::to_string(4 - i)));
    // Resetting first makes the peak cover only the query below.
    platform::SqliteDatabase::resetMemoryPeak();
    const long long before = platform::SqliteDatabase::memoryPeak();
    EXPECT_EQ(historyIds(Value("11")), "in-3,in-2,in-1,in-0");
    // The growth must stay under 4 MiB, two texts; copying all four texts into the sorter would
    // need 8 MiB.
    EXPECT_LT(platform::SqliteDatabase::memoryPeak() - before, static_cast<long long>(2 * text.size()));
}

}  // namespace
