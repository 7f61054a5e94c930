#include "StoreTestSupport.h"

#include "messaging/PollReplyFiler.h"

using platform::Value;

namespace {

class PollReplyFilerTest : public StoreTest {
protected:
    static PollReplyOutcome file(std::initializer_list<Value> items,
                                 const std::optional<std::string>& openChatPartnerId = std::nullopt)
    {
        return PollReplyFiler::file(Value::array(items), openChatPartnerId);
    }

    // The listed conversation rows, newest first, as "friend kind unread text" joined by " | ".
    static std::string listed()
    {
        std::string out;
        Value rows = messages().queryFriendMessage();
        for (const Value& row : rows.elements()) {
            if (!out.empty()) out += " | ";
            out += row["friendId"].toText() + " " + row["msgType"].toText() + " " + row["unReadCount"].toText() +
                   " " + row["newMessage"].toText();
        }
        return out;
    }
};

TEST_F(PollReplyFilerTest, ChatStoreKeepsReplyOrderAndTheRowKeepsTheFirstItemsValues)
{
    PollReplyOutcome outcome = file({chatMessage("a", "11", 1, "new", "20160301 10:00:05"),
                                     chatMessage("b", "11", 1, "old", "20160301 10:00:00")});

    EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat ORDER BY rowid"), "a,b");
    Value rows = messages().queryFriendMessage();
    ASSERT_EQ(rows.count(), 1u);
    EXPECT_EQ(rows[0]["id"].toText(), "b");
    EXPECT_EQ(rows[0]["newMessage"].toText(), "new");
    EXPECT_EQ(rows[0]["sendDate"].toText(), "20160301 10:00:05");
    EXPECT_EQ(rows[0]["unReadCount"].toText(), "2");
    EXPECT_EQ(outcome.conversationItems, 2);
    // The chat itself reads oldest first.
    EXPECT_EQ(chats().queryFriendMessage(Value("11")).count(), 2u);
    EXPECT_EQ(chats().queryFriendMessage(Value("11"))[0]["content"].toText(), "old");
}

TEST_F(PollReplyFilerTest, BadgeCountsComeFromTheFirstItemOfTheirKind)
{
    PollReplyOutcome outcome = file({chatMessage("p1", "900", 5, "3", "20160301 10:00:00"),
                                     chatMessage("n1", "901", 6, "0", "20160301 10:00:00"),
                                     chatMessage("p2", "900", 5, "7", "20160301 10:00:01"),
                                     chatMessage("n2", "901", 6, "9", "20160301 10:00:01")});

    ASSERT_TRUE(outcome.publicBadgeNum && outcome.messageBadgeNum);
    EXPECT_EQ(outcome.publicBadgeNum->toText(), "3");
    EXPECT_EQ(outcome.messageBadgeNum->toText(), "0");
    EXPECT_EQ(outcome.conversationItems, 0);
    // Kept in the chat store, never shown in a chat nor listed as a conversation.
    EXPECT_EQ(readColumn(chatPath(), "SELECT count(*) FROM chat"), "4");
    EXPECT_EQ(chats().queryFriendMessage(Value("900")).count(), 0u);
    EXPECT_EQ(readColumn(messagePath(), "SELECT count(*) FROM message"), "0");
}

TEST_F(PollReplyFilerTest, AReplyWithoutBadgeKindsLeavesTheCountsAlone)
{
    PollReplyOutcome outcome = file({chatMessage("m1", "11", 1, "hi", "20160301 10:00:00")});
    EXPECT_FALSE(outcome.publicBadgeNum);
    EXPECT_FALSE(outcome.messageBadgeNum);
    EXPECT_EQ(outcome.conversationItems, 1);

    PollReplyOutcome empty = PollReplyFiler::file(Value::array(), std::nullopt);
    EXPECT_EQ(empty.conversationItems, 0);
    EXPECT_FALSE(empty.publicBadgeNum);
}

TEST_F(PollReplyFilerTest, WhileAChatIsOpenOnlyThePartnersMessagesAreFiledAsRead)
{
    file({chatMessage("m1", "42", 1, "first", "20160301 10:00:01"),
          chatMessage("m2", "43", 1, "first", "20160301 10:00:00")});
    ASSERT_EQ(listed(), "42 1 1 first | 43 1 1 first");

    // The partner's id arrives as a number in one place and as text in the other.
    file({chatMessage("m3", Value(42), 1, "second", "20160301 10:00:10"),
          chatMessage("m4", "43", 1, "second", "20160301 10:00:09"),
          chatMessage("m5", "44", 1, "new", "20160301 10:00:08")},
         std::string("42"));

    EXPECT_EQ(listed(), "42 1 0 second | 43 1 2 second | 44 1 1 new");
}

TEST_F(PollReplyFilerTest, AMessageDeliveredTwiceIsStoredTwice)
{
    Value message = chatMessage("m1", "11", 1, "hello", "20160301 10:00:00");
    file({message, message});
    EXPECT_EQ(chats().queryFriendMessage(Value("11")).count(), 2u);
    EXPECT_EQ(listed(), "11 1 2 hello");
}

// Each case files its items one poll at a time, oldest first, and reads the list.
struct MatchingCase {
    const char* name;
    std::vector<std::pair<long long, const char*>> kindsAndTexts;
    const char* expectedList;
};

TEST_F(PollReplyFilerTest, EachRowOfAUserKeepsItsOwnKindAndCount)
{
    const MatchingCase cases[] = {
        // A kind 4 beside a chat row stays its own row; the next chat message rewrites the chat row only.
        {"kind 4 beside chat", {{1, "c1"}, {4, "k4"}, {1, "c2"}}, "11 1 2 c2 | 11 4 1 k4"},
        // A request beside a chat row stays pending.
        {"request beside chat", {{1, "c1"}, {2, "req"}, {1, "c2"}}, "11 1 2 c2 | 11 2 1 req"},
        // A friendship notice turns the request row, not the chat row.
        {"kind 9 beside chat", {{1, "c1"}, {2, "req"}, {9, "friends"}}, "11 1 1 c1"},
        // A pending or ignored request becomes the chat row once a chat message comes.
        {"request then chat", {{2, "req"}, {1, "c1"}}, "11 1 2 c1"},
        {"ignored request does not take a repeat", {{-2, "req"}, {-2, "again"}}, "11 -2 1 req"},
        {"kind -3 is kept unlisted", {{-3, "hidden"}}, ""},
    };
    for (const MatchingCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages().deleteFriendMessage(Value::dict({{"friendId", "11"}}));
        int second = 0;
        for (const auto& [kind, text] : c.kindsAndTexts) {
            std::string date = "20160301 10:00:0" + std::to_string(second++);
            file({chatMessage(std::string("id-") + text, "11", kind, text, date)});
        }
        EXPECT_EQ(listed(), c.expectedList);
    }
}

TEST_F(PollReplyFilerTest, AChatRowKeepsTheRequestsIdItCameFrom)
{
    file({chatMessage("request-5", "11", 2, "let us be friends", "20160301 10:00:00")});
    file({chatMessage("chat-6", "11", 1, "hi", "20160301 10:00:01")});
    Value rows = messages().queryFriendMessage();
    ASSERT_EQ(rows.count(), 1u);
    EXPECT_EQ(rows[0]["id"].toText(), "request-5");
    EXPECT_EQ(rows[0]["msgType"].toText(), "1");
}

TEST_F(PollReplyFilerTest, AFailedStatementIsLoggedAndTheRestOfTheReplyKept)
{
    chats();
    messages();
    {
        platform::SqliteDatabase db;
        ASSERT_TRUE(db.open(chatPath()));
        ASSERT_TRUE(db.execute("CREATE TRIGGER refuse BEFORE INSERT ON chat WHEN NEW.content = 'refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ASSERT_TRUE(db.open(messagePath()));
        ASSERT_TRUE(db.execute("CREATE TRIGGER refuse BEFORE INSERT ON message WHEN NEW.newMessage = 'refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }

    std::string log = logOf([] {
        file({chatMessage("m1", "11", 1, "kept", "20160301 10:00:00"),
              chatMessage("m2", "12", 1, "refused", "20160301 10:00:01"),
              chatMessage("m3", "13", 1, "also kept", "20160301 10:00:02")});
    });

    EXPECT_NE(log.find("数据库操作数据失败!"), std::string::npos);
    EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat ORDER BY rowid"), "m1,m3");
    EXPECT_EQ(listed(), "13 1 1 also kept | 11 1 1 kept");
}

// Filed a few steps at a time, each call files at most that many items into one store, and
// the stores end as one whole filing leaves them.
TEST_F(PollReplyFilerTest, ABatchFilesAtMostItsCountAndTheWholeComesOutTheSame)
{
    Value items = Value::array();
    for (int i = 0; i < 23; ++i)
        items.append(chatMessage("m" + std::to_string(i), Value(std::to_string(10 + i % 4)), 1,
                                 "text " + std::to_string(i), "20160301 10:00:" + std::to_string(10 + i)));
    items.append(chatMessage("p", "900", 5, "3", "20160301 10:00:00"));
    items.append(Value::dict());

    const auto stored = [] {
        return readColumn(chatPath(), "SELECT count(*) FROM chat") + " " +
               readColumn(messagePath(), "SELECT coalesce(sum(unReadCount), 0) FROM message");
    };
    messages();
    PollReplyFiler filer(items, std::nullopt);
    std::vector<std::string> seen;
    int calls = 0;
    while (!filer.fileNext(5)) {
        seen.push_back(stored());
        ASSERT_LT(++calls, 100);
    }
    // 24 items that carry a message: five calls for the chat store, five for the other.
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(seen.front(), "5 0");
    EXPECT_EQ(seen[4], "24 0");
    // The badge count, last in the reply, is the first of the other store's five.
    EXPECT_EQ(seen[5], "24 4");
    const std::string batched = listed();
    ASSERT_TRUE(filer.outcome().publicBadgeNum.has_value());
    EXPECT_EQ(*filer.outcome().publicBadgeNum, Value("3"));
    EXPECT_EQ(filer.outcome().conversationItems, 23);

    dropLocalStores();
    signIn(Value("7"));
    PollReplyFiler::file(items, std::nullopt);
    EXPECT_EQ(listed(), batched);
}

}  // namespace
