/*
 * Checks the message store and the chat store, two SQLite files, through their own query methods,
 * through separate read connections and through the sqlite3 shell. Rows get in through
 * PollReplyFiler::file and through direct inserts, and the tests then check the text, the column
 * types, the empty-text defaults, the 0600 file mode and that the data survives a reopen. Other
 * tests set up the store files before first use (an unversioned schema, damaged bytes with a
 * journal, a symbolic link) and check how opening moves the old file aside or migrates it. The
 * StoreTest fixture gives each test empty stores and signs in user "7", so "7" shows up as the
 * owner in the expected rows.
 */
#include "StoreTestSupport.h"

#include "messaging/PollReplyFiler.h"

#include "platform/base/FileIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <fstream>

using platform::Value;

namespace {

// Text full of single and double quotes, a percent sign, a backslash and SQL statement syntax,
// used to show that text is stored exactly as given.
const std::string kHostile = R"(O'Brien "x" 100% \ '); DROP TABLE chat;--)";

// Turns each byte into two uppercase hex digits, the same form SQLite's hex() prints. For example
// "O'" (bytes 0x4F and 0x27) becomes "4F27".
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // The high four bits come first, then the low four, which keeps SQLite's byte order.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class StoreFilesTest : public StoreTest {
protected:
    // Runs SQL through the sqlite3 shell, read-only, and gives what it printed.
    static std::string shell(const std::string& path, const std::string& sql)
    {
        // The SQL goes into a file and is fed on stdin, so the statement needs no shell quoting.
        std::string sqlFile = platform::AppPaths::dataDir() + "/shell.sql";
        std::ofstream(sqlFile) << sql << "\n";
        // The -readonly flag keeps the shell from changing the store; stderr is merged in so any
        // shell error shows up in the compared output.
        std::string command = "sqlite3 -readonly -batch '" + path + "' < '" + sqlFile + "' 2>&1";
        std::string out;
        // If popen fails, the result stays empty, and every comparison against it fails.
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            ::pclose(pipe);
        }
        std::remove(sqlFile.c_str());
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Gives only the permission bits, or 0 when stat fails, so a missing file never passes a 0600
    // check.
    static unsigned modeOf(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }
};

TEST_F(StoreFilesTest, AnyTextComesBackByteForByteFromBothStores)
{
    // The cases include an embedded NUL (a 12-byte string: 6 bytes, the NUL, 5 bytes), printf and
    // Objective-C format specifiers, escaped quotes, the empty text and 100000 bytes.
    const std::string texts[] = {
        kHostile,
        "'); DROP TABLE message;--",
        "老师您好 😀 [微笑]",
        std::string("before\0after", 12),
        "%s %d %@ %n %%",
        "\\'\\\"\\\\",
        "",
        std::string(100000, 'x'),
    };
    // The index makes every sender and send date distinct. It is read for the sender before the
    // post-increment in the date, so case 0 gives sender "s0…" and time 10:00:00.
    int index = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(index);
        std::string sender = "s" + std::to_string(index) + text;
        std::string date = "20160301 10:00:0" + std::to_string(index++);
        Value message = chatMessage("id-" + text, Value(sender), 1, text, date);
        message.set("sendUserName", Value(text));
        PollReplyFiler::file(Value::array({message}), std::nullopt);

        // The chat history is looked up by sender, so each case reads back only its own row.
        Value history = chats().queryFriendMessage(Value(sender));
        ASSERT_EQ(history.count(), 1u);
        EXPECT_EQ(history[0]["content"].toText(), text);
        EXPECT_EQ(history[0]["sendUserName"].toText(), text);
        EXPECT_EQ(history[0]["id"].toText(), "id-" + text);

        Value row = messages().queryFriendMessage()[0];
        EXPECT_EQ(row["friendId"].toText(), sender);
        EXPECT_EQ(row["newMessage"].toText(), text);
        EXPECT_EQ(row["friendName"].toText(), text);
        EXPECT_EQ(row["sendName"].toText(), text);
    }
    // After all eight texts, each file still holds only its own table with eight rows, so no text
    // ran as SQL.
    EXPECT_EQ(readColumn(chatPath(), "SELECT name FROM sqlite_master WHERE type = 'table'"), "chat");
    EXPECT_EQ(readColumn(messagePath(), "SELECT name FROM sqlite_master WHERE type = 'table'"), "message");
    EXPECT_EQ(readColumn(chatPath(), "SELECT count(*) FROM chat"), "8");
    EXPECT_EQ(readColumn(messagePath(), "SELECT count(*) FROM message"), "8");
}

TEST_F(StoreFilesTest, TheShellReadsTheSchemaAndTheRowsAsWritten)
{
    // The bare message has only an id, a kind and a sender. It checks the defaults for every field
    // that is missing.
    Value hostile = chatMessage("hostile", "11", 1, kHostile, "20160301 10:00:00");
    Value bare = Value::dict({{"id", "bare"}, {"msgType", 1}, {"sendUserId", "12"}});
    PollReplyFiler::file(Value::array({hostile, bare}), std::nullopt);
    Value sent = chatMessage("sent", "7", 1, "reply", "20160301 10:00:01");
    // A message inserted directly with receiveId 11 is an outgoing message from user 7 to 11.
    sent.set("receiveId", Value(11));
    sent.set("groupPic", Value("g.png"));
    chats().insert(sent);

    std::string documents = platform::AppPaths::documentsDir();
    ASSERT_EQ(messagePath(), documents + "/message.sqlite");
    // Both files are readable and writable by the owner only.
    EXPECT_EQ(modeOf(messagePath()), 0600u);
    EXPECT_EQ(modeOf(chatPath()), 0600u);

    // The columns are listed in declaration order with their declared types. The message store
    // keeps msgContentType as TEXT and msgType as INTEGER.
    EXPECT_EQ(shell(messagePath(), "SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('message');"),
              "id TEXT,sendId TEXT,sendName TEXT,sendPic TEXT,unReadCount TEXT,newMessage TEXT,sendDate TEXT,"
              "userId TEXT,friendId TEXT,msgContentType TEXT,friendName TEXT,msgType INTEGER");
    EXPECT_EQ(shell(chatPath(), "SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('chat');"),
              "id TEXT,sendDate TEXT,msgType INTEGER,contentType INTEGER,content TEXT,sendUserId TEXT,"
              "sendUserName TEXT,sendUserPic TEXT,userId TEXT,marking INTEGER,groupId TEXT,groupName TEXT,"
              "groupPicUrl TEXT,isIssueGroup TEXT");

    // No column is ever NULL; a missing value is the empty text.
    EXPECT_EQ(shell(messagePath(),
                    "SELECT count(*) FROM message WHERE id IS NULL OR sendId IS NULL OR sendName IS NULL OR "
                    "sendPic IS NULL OR unReadCount IS NULL OR newMessage IS NULL OR sendDate IS NULL OR "
                    "userId IS NULL OR friendId IS NULL OR msgContentType IS NULL OR friendName IS NULL OR "
                    "msgType IS NULL;"),
              "0");
    EXPECT_EQ(shell(chatPath(),
                    "SELECT count(*) FROM chat WHERE id IS NULL OR sendDate IS NULL OR msgType IS NULL OR "
                    "contentType IS NULL OR content IS NULL OR sendUserId IS NULL OR sendUserName IS NULL OR "
                    "sendUserPic IS NULL OR userId IS NULL OR marking IS NULL OR groupId IS NULL OR "
                    "groupName IS NULL OR groupPicUrl IS NULL OR isIssueGroup IS NULL;"),
              "0");
    // quote() prints NULL as NULL and empty text as '', so this shows that the bare row's missing
    // fields became empty text.
    EXPECT_EQ(shell(messagePath(), "SELECT quote(sendName), quote(newMessage), quote(msgContentType) FROM message "
                                   "WHERE id = 'bare';"),
              "''|''|''");

    // Mapped columns, the receiver, the fixed marking and isIssueGroup.
    EXPECT_EQ(shell(messagePath(), "SELECT msgContentType, typeof(msgType), msgType, userId, friendId, sendId "
                                   "FROM message WHERE id = 'hostile';"),
              "1|integer|1|7|11|11");
    // Rows come in rowid order, which is insertion order. Filed rows are owned by 7 and keep their
    // sender, while the sent row swaps them (owner 11 from receiveId, sender 7) and carries
    // groupPic into groupPicUrl.
    EXPECT_EQ(shell(chatPath(), "SELECT id, userId, sendUserId, marking, typeof(marking), quote(isIssueGroup), "
                                "groupPicUrl FROM chat ORDER BY rowid;"),
              "hostile|7|11|1|integer|''|\n"
              "bare|7|12|1|integer|''|\n"
              "sent|11|7|1|integer|''|g.png");

    // The hostile text, byte for byte, and both tables still there.
    EXPECT_EQ(shell(chatPath(), "SELECT hex(content) FROM chat WHERE id = 'hostile';"), hex(kHostile));
    EXPECT_EQ(shell(messagePath(), "SELECT hex(newMessage) FROM message WHERE id = 'hostile';"), hex(kHostile));
    EXPECT_EQ(shell(chatPath(), "SELECT name FROM sqlite_master WHERE type = 'table';"), "chat");
    EXPECT_EQ(shell(messagePath(), "SELECT name FROM sqlite_master WHERE type = 'table';"), "message");
}

TEST_F(StoreFilesTest, StoresReopenTheirFilesWithTheRowsKept)
{
    // Resetting the shared instances after filing makes the next messages() and chats() calls open
    // the files again from disk.
    PollReplyFiler::file(Value::array({chatMessage("m1", "11", 1, "kept", "20160301 10:00:00")}), std::nullopt);
    platform::ModelBase::resetSharedInstance<MessageDB>();
    platform::ModelBase::resetSharedInstance<ChatDB>();

    EXPECT_EQ(messages().queryFriendMessage()[0]["newMessage"].toText(), "kept");
    EXPECT_EQ(chats().queryFriendMessage(Value("11"))[0]["content"].toText(), "kept");
}

}  // namespace

namespace {

// A store file as the program wrote it before its schema had versions, with the rows a poll
// of items lacking a kind left behind next to one real message.
void writeUnversionedStores(const std::string& messagePath, const std::string& chatPath)
{
    // One connection is used for both files; reopening it on the chat path moves it to the second
    // file.
    platform::SqliteDatabase db;
    ASSERT_TRUE(db.open(messagePath));
    ASSERT_TRUE(db.execute("CREATE TABLE message (id TEXT, sendId TEXT, sendName TEXT, sendPic TEXT, "
                           "unReadCount TEXT, newMessage TEXT, sendDate TEXT, userId TEXT, friendId TEXT, "
                           "msgContentType TEXT, friendName TEXT, msgType INTEGER)"));
    ASSERT_TRUE(db.execute("CREATE INDEX message_owner_friend ON message (userId, friendId)"));
    // The first two rows have no kind, '' and 'x', in the integer msgType column. Only m1 has a
    // real kind.
    ASSERT_TRUE(db.execute("INSERT INTO message VALUES ('', '', '', '', '1', '', '', '7', '', '', '', ''), "
                           "('', '', '', '', '1', '', '', '7', '', '', '', 'x'), "
                           "('m1', '11', 'n', '', '2', 'hi', '20160301 10:00:00', '7', '11', '1', 'n', 1)"));
    ASSERT_TRUE(db.open(chatPath));
    ASSERT_TRUE(db.execute("CREATE TABLE chat (id TEXT, sendDate TEXT, msgType INTEGER, contentType INTEGER, "
                           "content TEXT, sendUserId TEXT, sendUserName TEXT, sendUserPic TEXT, userId TEXT, "
                           "marking INTEGER, groupId TEXT, groupName TEXT, groupPicUrl TEXT, isIssueGroup TEXT)"));
    // The chat file also gets a row with an empty kind next to the real m1.
    ASSERT_TRUE(db.execute("INSERT INTO chat VALUES ('', '', '', '', '', '', '', '', '7', 1, '', '', '', ''), "
                           "('m1', '20160301 10:00:00', 1, 1, 'hi', '11', 'n', '', '7', 1, '', '', '', '')"));
}


TEST_F(StoreFilesTest, AnUnversionedFileLosesTheRowsWithoutAKindAndItsLookupIndexTakesTheKind)
{
    writeUnversionedStores(messagePath(), chatPath());

    // The first open migrates both files. It drops the rows without a kind, sets user_version to
    // 1, replaces the owner/friend index with one that also covers msgType, and adds
    // message_owner_date.
    ASSERT_EQ(messages().queryFriendMessage().count(), 1u);
    EXPECT_EQ(chats().queryFriendMessage(Value("11")).count(), 1u);
    EXPECT_EQ(readColumn(messagePath(), "SELECT id FROM message"), "m1");
    EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat"), "m1");
    EXPECT_EQ(readColumn(messagePath(), "PRAGMA user_version"), "1");
    EXPECT_EQ(readColumn(chatPath(), "PRAGMA user_version"), "1");
    EXPECT_EQ(readColumn(messagePath(), "SELECT name FROM pragma_index_list('message') ORDER BY name"),
              "message_owner_date,message_owner_friend_kind");
    EXPECT_EQ(readColumn(messagePath(), "SELECT name FROM pragma_index_info('message_owner_friend_kind')"),
              "userId,friendId,msgType");

    // Opened again, the step is not taken twice and the real rows stay.
    platform::ModelBase::resetSharedInstance<MessageDB>();
    platform::ModelBase::resetSharedInstance<ChatDB>();
    EXPECT_EQ(messages().queryFriendMessage().count(), 1u);
    EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat"), "m1");
}

// Each start that finds a store damaged moves the file aside with the journal it had (SQLite's
// open would roll the journal into the file and remove it), never over an earlier one; the
// latest three asides stay. The store made afresh is the user's alone.
TEST_F(StoreFilesTest, DamagedStartsKeepTheLatestThreeAsidesEachWithItsJournal)
{
    namespace fs = std::filesystem;
    using Open = std::function<bool()>;
    // Each store is paired with a check that opens it through its shared instance, so the same
    // four starts run for both files.
    const std::pair<std::string, Open> stores[] = {
        {chatPath(), [] { return chats().isOpen(); }},
        {messagePath(), [] { return messages().isOpen(); }},
    };
    for (const auto& [path, open] : stores) {
        SCOPED_TRACE(path);
        for (int start = 1; start <= 4; ++start) {
            // This forgets the open store and removes the store file and its journal, but leaves
            // earlier asides in place, so they pile up across starts.
            dropLocalStores();
            const std::string n = std::to_string(start);
            // The content is not an SQLite database, so opening it has to find the store damaged;
            // the number n marks which start wrote it.
            ASSERT_TRUE(platform::FileIo::writeAtomically(path, "damaged file " + n + std::string(4000, '#'), false));
            ASSERT_TRUE(platform::FileIo::writeAtomically(path + "-journal", "journal " + n + std::string(600, 'j'), false));
            // Opening still works, because the damaged file and its journal are moved aside and a
            // fresh store is made in their place.
            EXPECT_TRUE(open());
            EXPECT_EQ(modeOf(path), 0600u);
        }
        // Starts 2, 3 and 4, by their numbers; the first (".damaged") is gone.
        std::vector<std::string> left;
        // The prefix test (rfind at position 0) keeps only names that start with the store's file
        // name plus ".". This matches the asides but not the store itself or its "-journal".
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (entry.path().filename().string().rfind(fs::path(path).filename().string() + ".", 0) == 0)
                left.push_back(entry.path().filename().string());
        // The directory order is unspecified, so the names are sorted before they are compared.
        std::sort(left.begin(), left.end());
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(left, (std::vector<std::string>{name + ".damaged-1", name + ".damaged-1-journal", name + ".damaged-2",
                                                  name + ".damaged-2-journal", name + ".damaged-3",
                                                  name + ".damaged-3-journal"}));
        // Aside k holds start k+1. For example, .damaged-3 holds "damaged file 4" and "journal 4",
        // and start 1's aside has been dropped.
        for (int kept = 1; kept <= 3; ++kept) {
            const std::string aside = path + ".damaged-" + std::to_string(kept);
            const std::string n = std::to_string(kept + 1);
            EXPECT_EQ(platform::FileIo::read(aside), "damaged file " + n + std::string(4000, '#'));
            EXPECT_EQ(platform::FileIo::read(aside + "-journal"), "journal " + n + std::string(600, 'j'));
        }
        // The asides are removed here because dropLocalStores does not remove them, and the next
        // store and later tests must start without them.
        for (const std::string& entry : left) fs::remove(fs::path(path).parent_path() / entry);
    }
}

// What stands at a store's path and is no plain file is set aside as it is, never followed:
// a link to nowhere makes no file where it points, a link to /dev/null no store that loses
// every write. A fresh store, the user's alone, takes the rows.
TEST_F(StoreFilesTest, ALinkAtAStorePathIsSetAsideAndAFreshStoreTakesTheRows)
{
    namespace fs = std::filesystem;
    // This target is never created; the test checks at the end that it still does not exist.
    const std::string nowhere = platform::AppPaths::dataDir() + "/nowhere.sqlite";
    for (const std::string& target : {nowhere, std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        dropLocalStores();
        // Both store paths become symbolic links before either store is first opened.
        for (const std::string& path : {chatPath(), messagePath()}) ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        const mode_t umaskBefore = ::umask(022);   // what SQLite would make files with
        // The first insert is what opens each store, so it meets the link at that moment.
        chats().insert(Value::dict({{"id", "c1"}, {"sendUserId", "11"}, {"msgType", 1}, {"content", "到了"}}));
        messages().insert(Value::dict({{"id", "m1"}, {"sendId", "11"}, {"friendId", "11"}, {"msgType", 1},
                                       {"unReadCount", "1"}, {"newMessage", "到了"}}));
        ::umask(umaskBefore);
        EXPECT_EQ(readColumn(chatPath(), "SELECT id FROM chat"), "c1");
        EXPECT_EQ(readColumn(messagePath(), "SELECT id FROM message"), "m1");
        for (const std::string& path : {chatPath(), messagePath()}) {
            // symlink_status does not follow links, so this proves the path now holds a plain file
            // rather than the link.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_EQ(modeOf(path), 0600u);
            // The link itself was moved aside unchanged and still points at its target.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path + ".damaged")));
            EXPECT_EQ(fs::read_symlink(path + ".damaged"), target);
            // The aside is removed so the next target's loop starts with no ".damaged" entry.
            fs::remove(path + ".damaged");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    }
}

}  // namespace
