/*
 * Exercises the conversation store, MessageDB, through the shared store fixture. Messages are
 * filed as the poller files them, then read back through the list query, hasMessage and raw SQL on
 * the store's file. The tests cover timestamps taken from the run loop's clock, how friend
 * requests move between pending, ignored and accepted, which kinds have their unread counts
 * cleared, and per-user scoping. They also cover logging when the file cannot be opened, and the
 * SQLite memory peak while reading rows whose last message is several megabytes long. The
 * fixture's clock reads "20160301 10:00:00" when each test starts.
 */
#include "StoreTestSupport.h"

#include "core/TabbarRules.h"
#include "messaging/PollReplyFiler.h"

using platform::RunLoop;
using platform::Value;

namespace {

class MessageDBTest : public StoreTest {
protected:
    // Files a received message as the poller does, unread counted.
    static void receive(const Value& message) { messages().file(PollReplyFiler::conversationEntry(message), true); }

    // Builds a probe with only friendId and msgType and asks hasMessage for the row of that friend
    // and kind. The result is absent when no such row exists, as the empty-store test checks.
    static Value rowOf(const std::string& friendId, long long kind)
    {
        Value probe = Value::dict({{"friendId", friendId}, {"msgType", kind}});
        return messages().hasMessage(probe);
    }
};

TEST_F(MessageDBTest, ANewStoreListsNothing)
{
    Value rows = messages().queryFriendMessage();
    EXPECT_TRUE(rows.isArray());
    EXPECT_EQ(rows.count(), 0u);
    // A store that has never been filed into finds no row, and the lookup gives an absent value
    // rather than an empty dict.
    EXPECT_TRUE(rowOf("11", 1).isAbsent());
}

TEST_F(MessageDBTest, CurrentTimeIsLocalTimeOfTheRunLoopsClock)
{
    EXPECT_EQ(messages().getCurrentTime(), "20160301 10:00:00");
    // 3661.5 s is 1 h 1 min 1.5 s, so 10:00:00 becomes 11:01:01: the half second is dropped, not
    // rounded up.
    RunLoop::main().advance(platform::seconds(3661.5));
    EXPECT_EQ(messages().getCurrentTime(), "20160301 11:01:01");
}

TEST_F(MessageDBTest, AcceptingARequestMakesItTheNewestChatRow)
{
    // The request is filed at 09:00 and another friend's chat at 09:30. Accepting happens after
    // the clock moves 60 s, so it is stamped 10:01:00 and sorts above the 09:30 row.
    receive(chatMessage("req-1", "11", 2, "请求加为好友", "20160301 09:00:00"));
    receive(chatMessage("m-2", "12", 1, "later chat", "20160301 09:30:00"));
    RunLoop::main().advance(platform::seconds(60));

    messages().acceptFriendRequest(Value("11"));

    Value rows = messages().queryFriendMessage();
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_EQ(rows[0]["friendId"].toText(), "11");
    EXPECT_EQ(rows[0]["msgType"].toText(), "1");
    EXPECT_EQ(rows[0]["newMessage"].toText(), "我们成为好友了，开始对话吧!");
    EXPECT_EQ(rows[0]["unReadCount"].toText(), "0");
    EXPECT_EQ(rows[0]["sendDate"].toText(), "20160301 10:01:00");
    // The accepted row turns to kind 1 with an unread count of 0 and the friendship text, but
    // keeps the request's id.
    EXPECT_EQ(rows[0]["id"].toText(), "req-1");
}

TEST_F(MessageDBTest, IgnoringActsOnPendingRequestsOnlyAndKeepsTheTimeOfAnIgnoredOne)
{
    receive(chatMessage("req-1", "11", 2, "请求加为好友", "20160301 09:00:00"));

    // Ignoring a pending request turns it to kind -2, zeroes its count and stamps the current
    // clock time, which is still 10:00:00 here.
    messages().ignoreFriendRequest(Value("11"));
    Value ignored = rowOf("11", -2);
    EXPECT_EQ(ignored["msgType"].toText(), "-2");
    EXPECT_EQ(ignored["unReadCount"].toText(), "0");
    EXPECT_EQ(ignored["sendDate"].toText(), "20160301 10:00:00");

    RunLoop::main().advance(platform::seconds(60));
    // A second ignore finds no pending request, so the date stays 10:00:00 although the clock now
    // reads 10:01:00.
    messages().ignoreFriendRequest(Value("11"));
    EXPECT_EQ(rowOf("11", -2)["sendDate"].toText(), "20160301 10:00:00");

    // Still listed, and still open to a later accept.
    ASSERT_EQ(messages().queryFriendMessage().count(), 1u);
    // An ignored request can still be accepted, and is then stamped with the current time,
    // 10:01:00.
    messages().acceptFriendRequest(Value("11"));
    EXPECT_EQ(messages().queryFriendMessage()[0]["msgType"].toText(), "1");
    EXPECT_EQ(messages().queryFriendMessage()[0]["sendDate"].toText(), "20160301 10:01:00");
}

TEST_F(MessageDBTest, AcceptingWithoutARequestChangesNothing)
{
    receive(chatMessage("m-1", "11", 1, "hi", "20160301 09:00:00"));
    // Friend 11 has only a kind 1 row, so neither accept nor ignore finds a request: text, count 1
    // and date all stay as filed.
    messages().acceptFriendRequest(Value("11"));
    messages().ignoreFriendRequest(Value("11"));
    Value row = messages().queryFriendMessage()[0];
    EXPECT_EQ(row["newMessage"].toText(), "hi");
    EXPECT_EQ(row["unReadCount"].toText(), "1");
    EXPECT_EQ(row["sendDate"].toText(), "20160301 09:00:00");
}

TEST_F(MessageDBTest, ClearingTheCountLeavesIgnoredRequestsAndFriendshipNotices)
{
    receive(chatMessage("a", "11", 1, "chat", "20160301 09:00:00"));
    receive(chatMessage("b", "12", 2, "request", "20160301 09:00:00"));
    receive(chatMessage("c", "13", -2, "ignored", "20160301 09:00:00"));
    receive(chatMessage("d", "14", 9, "friends", "20160301 09:00:00"));
    // One row each of kinds 1, 2, -2, 9 and 4, each filed with one unread.
    receive(chatMessage("e", "15", 4, "kind 4", "20160301 09:00:00"));

    // Clearing is per friend and is asked for all five friends, so any count left at 1 below shows
    // that kind is exempt.
    for (const char* id : {"11", "12", "13", "14", "15"}) messages().updateFriendCountClear(Value(id));

    EXPECT_EQ(rowOf("11", 1)["unReadCount"].toText(), "0");
    EXPECT_EQ(rowOf("12", 2)["unReadCount"].toText(), "0");
    // Kinds -2 and 9 keep their count of 1, while kinds 1, 2 and 4 go to 0.
    EXPECT_EQ(rowOf("13", -2)["unReadCount"].toText(), "1");
    EXPECT_EQ(rowOf("14", 9)["unReadCount"].toText(), "1");
    EXPECT_EQ(rowOf("15", 4)["unReadCount"].toText(), "0");
}

TEST_F(MessageDBTest, UpdateRewritesOnlyTheRowHasMessageFinds)
{
    receive(chatMessage("chat-1", "11", 1, "chat", "20160301 09:00:00"));
    receive(chatMessage("req-2", "11", 2, "request", "20160301 09:00:01"));
    // Friend 11 has a chat row and a request row. The entry is of kind 1, so hasMessage matches on
    // kind and finds chat-1, not req-2.
    Value entry = PollReplyFiler::conversationEntry(chatMessage("chat-3", "11", 1, "rewritten", "20160301 09:00:02"));

    Value found = messages().hasMessage(entry);
    ASSERT_EQ(found["id"].toText(), "chat-1");
    EXPECT_EQ(found["msgContentType"].toText(), "1");
    EXPECT_EQ(found["userId"].toText(), "7");
    // The found row carries stored columns such as msgContentType and userId "7", and has no
    // contentType key.
    EXPECT_FALSE(found.has("contentType"));
    // update rewrites the text of the row hasMessage finds and keeps that row's id. The request
    // row of the same friend is untouched.
    messages().update(entry);

    EXPECT_EQ(rowOf("11", 1)["newMessage"].toText(), "rewritten");
    EXPECT_EQ(rowOf("11", 1)["id"].toText(), "chat-1");
    EXPECT_EQ(rowOf("11", 2)["newMessage"].toText(), "request");

    // Kinds that never overwrite a row.
    for (long long kind : {-2LL, -3LL, 5LL, 6LL, 0LL}) {
        entry.set("msgType", Value(kind));
        messages().update(entry);
    }
    EXPECT_EQ(readColumn(messagePath(), "SELECT msgType FROM message ORDER BY rowid"), "1,2");
}

TEST_F(MessageDBTest, DeletingAConversationRemovesEveryKindOfThatUserOnly)
{
    receive(chatMessage("a", "11", 1, "chat", "20160301 09:00:00"));
    receive(chatMessage("b", "11", 4, "kind 4", "20160301 09:00:01"));
    receive(chatMessage("c", "11", 9, "friends", "20160301 09:00:02"));
    receive(chatMessage("d", "12", 1, "other", "20160301 09:00:03"));

    // The msgType in the argument does not narrow the delete: kinds 1, 4 and 9 of friend 11 all
    // go, and friend 12 stays.
    messages().deleteFriendMessage(Value::dict({{"friendId", "11"}, {"msgType", "1"}}));

    EXPECT_EQ(readColumn(messagePath(), "SELECT friendId FROM message"), "12");
}

TEST_F(MessageDBTest, UsersSeeOnlyTheirOwnRowsAndSignedOutRowsStay)
{
    receive(chatMessage("a", "11", 1, "to seven", "20160301 09:00:00"));

    // User 7 signs in first. User 8 then sees none of 7's rows, and 8's clear and delete reach
    // only rows filed under 8.
    signIn(Value(8));
    EXPECT_EQ(messages().queryFriendMessage().count(), 0u);
    receive(chatMessage("b", "11", 1, "to eight", "20160301 09:00:01"));
    EXPECT_EQ(messages().queryFriendMessage()[0]["unReadCount"].toText(), "1");
    messages().updateFriendCountClear(Value("11"));
    messages().deleteFriendMessage(Value::dict({{"friendId", "11"}}));
    EXPECT_EQ(messages().queryFriendMessage().count(), 0u);

    // Back as user 7, the row filed before the switch is still there with its unread count of 1.
    signIn(Value("7"));
    Value rows = messages().queryFriendMessage();
    ASSERT_EQ(rows.count(), 1u);
    EXPECT_EQ(rows[0]["newMessage"].toText(), "to seven");
    EXPECT_EQ(rows[0]["unReadCount"].toText(), "1");
}

TEST_F(MessageDBTest, AFileThatCannotBeOpenedIsLoggedAndEveryCallFindsNothing)
{
    // The folder does not exist, so opening the file inside it fails. The store object is still
    // created, and the failure is logged.
    std::string folder = platform::AppPaths::documentsDir() + "/missing-folder";
    std::shared_ptr<MessageDB> store;
    std::string openLog = logOf([&] { store = platform::ModelBase::create<MessageDB>(folder + "/message.sqlite"); });
    EXPECT_NE(openLog.find("数据库打开失败"), std::string::npos);

    // Every call on the unopened store logs a failed operation. Lookups give absent or empty
    // results rather than failing the test.
    std::string callLog = logOf([&] {
        Value entry = PollReplyFiler::conversationEntry(chatMessage("a", "11", 1, "hi", "20160301 09:00:00"));
        store->file(entry, true);
        EXPECT_TRUE(store->hasMessage(entry).isAbsent());
        EXPECT_EQ(store->queryFriendMessage().count(), 0u);
        store->acceptFriendRequest(Value("11"));
    });
    EXPECT_NE(callLog.find("数据库操作数据失败!"), std::string::npos);
}

// The tab bars' unread sum reads the counts alone: a conversation whose last message is long
// costs the badge nothing of its text.
TEST_F(MessageDBTest, TheUnreadSumReadsNoConversationsText)
{
    // 4 << 20 is 4194304 bytes, and friend 11's row ends holding such a text. The bound below is a
    // quarter of it, 1 MiB, so loading even that one text would break it.
    const std::string text(4 << 20, 'x');
    receive(chatMessage("m1", "11", 1, text, "20160301 10:00:01"));
    receive(chatMessage("m2", "11", 1, text, "20160301 10:00:02"));
    receive(chatMessage("m3", "12", 1, "short", "20160301 10:00:03"));
    // The peak is reset and read as a baseline, so the difference measures only the unread sum: 2
    // for friend 11 plus 1 for friend 12.
    platform::SqliteDatabase::resetMemoryPeak();
    const long long before = platform::SqliteDatabase::memoryPeak();
    EXPECT_EQ(TabbarRules::unreadSum(), 3);
    EXPECT_LT(platform::SqliteDatabase::memoryPeak() - before, static_cast<long long>(text.size() / 4));
}

// The list is read one conversation's text at a time, not sorted whole.
TEST_F(MessageDBTest, ReadingTheListHoldsOneTextAtATimeNotTheSortedWhole)
{
    // Four conversations of 2 MiB each make 8 MiB in total. The bound of 4 MiB allows a text or so
    // at a time but not the whole list sorted in memory.
    const std::string text(2 << 20, 'x');
    for (int i = 0; i < 4; ++i)
        receive(chatMessage("m" + std::to_string(i), std::to_string(11 + i), 1, text, "20160301 10:00:0" + std::to_string(i)));
    platform::SqliteDatabase::resetMemoryPeak();
    const long long before = platform::SqliteDatabase::memoryPeak();
    Value rows = messages().queryFriendMessage();
    ASSERT_EQ(rows.count(), 4u);
    // Dates 10:00:00 to 10:00:03 with newest first put friend 14 first and friend 11 last.
    EXPECT_EQ(rows[0]["friendId"].toText(), "14");
    EXPECT_EQ(rows[3]["friendId"].toText(), "11");
    EXPECT_LT(platform::SqliteDatabase::memoryPeak() - before, static_cast<long long>(2 * text.size()));
}

// The list's reading cuts each last message to its first characters (characters, not bytes)
// and gives every other column as the whole reading does.
TEST_F(MessageDBTest, TheListsHeadsAreTheFirstCharactersOfEachLastMessage)
{
    struct Case {
        const char* text;
        size_t characters;
        const char* head;
    };
    const Case cases[] = {
        {"hello world", 5, "hello"},     {"短消息", 8, "短消息"},  {"长消息长消息", 2, "长消"},
        {"\xF0\x90\x80\x80\xF0\x90\x80\x81x", 2, "\xF0\x90\x80\x80\xF0\x90\x80\x81"},
        {"it's \"quoted\" 100%", 6, "it's \""}, {"", 3, ""},
    };
    // Case i goes to friend 11 + i at second i. The single-digit second works only while there are
    // fewer than ten cases.
    for (size_t i = 0; i < std::size(cases); ++i)
        receive(chatMessage("m" + std::to_string(i), std::to_string(11 + i), 1, cases[i].text,
                            "20160301 10:00:0" + std::to_string(i)));
    const Value whole = messages().queryFriendMessage();
    ASSERT_EQ(whole.count(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The list is newest first, so row i holds the case filed last minus i. For example, row 0
        // is the empty-text case.
        const Case& c = cases[std::size(cases) - 1 - i];   // newest first
        SCOPED_TRACE(c.text);
        // Each reading with a character limit returns every row. Only row i is checked against
        // this case's expected head.
        const Value heads = messages().queryFriendMessage(c.characters);
        ASSERT_EQ(heads.count(), whole.count());
        EXPECT_EQ(heads[i]["newMessage"].toText(), c.head);
        // Every column but newMessage must equal the whole reading, so the cut changes the text
        // alone.
        for (const auto& [key, value] : whole[i].items()) {
            if (key != "newMessage") {
                EXPECT_EQ(heads[i][key], value) << key;
            }
        }
    }
}

// Clearing a count that is already "0" rewrites no row: a row holds its last message whole, and
// a chat clears its count at every opening.
TEST_F(MessageDBTest, ClearingACountAlreadyClearedReadsNoText)
{
    // One 4 MiB message leaves friend 11 with count 1. The first clear takes it to "0", which a
    // zero-character list reading confirms.
    const std::string text(4 << 20, 'x');
    receive(chatMessage("m1", "11", 1, text, "20160301 10:00:01"));
    messages().updateFriendCountClear(Value("11"));
    ASSERT_EQ(messages().queryFriendMessage(0)[0]["unReadCount"].toText(), "0");
    platform::SqliteDatabase::resetMemoryPeak();
    const long long before = platform::SqliteDatabase::memoryPeak();
    // The second clear finds the count already "0". The memory bound, a quarter of the text, shows
    // no row was rewritten.
    messages().updateFriendCountClear(Value("11"));
    EXPECT_LT(platform::SqliteDatabase::memoryPeak() - before, static_cast<long long>(text.size() / 4));
    // The stored text still has its full 4194304 bytes after both clears.
    EXPECT_EQ(messages().queryFriendMessage()[0]["newMessage"].toText().size(), text.size());
}

}  // namespace
