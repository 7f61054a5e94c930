// A message store found damaged at start is kept aside and a new one begins, so the messages the
// polls bring from then on are stored and shown; a whole store keeps its rows.
#include "StoreTestSupport.h"
#include "support/AppHarness.h"

#include "core/shell/MainBoard.h"
#include "messaging/MessageCell.h"
#include "messaging/MessageView.h"
#include "messaging/UserCenterBoard.h"
#include "platform/base/FileIo.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDamagedStorePoll = "app/common/get_all_msg.action";
constexpr size_t kStorePageSize = 4096;
constexpr int kPolledMessages = 10;

// What is done to both store files before the start; each gives the bytes that should be found
// kept aside afterwards ("" for a folder, "->" and its target for a link; nothing when the file
// is to be left whole).
struct StoreDamage {
    const char* what;
    std::function<std::optional<std::string>(const std::string& path)> apply;
};

void PrintTo(const StoreDamage& damage, std::ostream* out) { *out << damage.what; }

std::string storeFileBytes(const std::string& path) { return FileIo::read(path).value_or(""); }

std::optional<std::string> replaceStoreWith(const std::string& path, const std::string& bytes)
{
    EXPECT_TRUE(FileIo::writeAtomically(path, bytes, false));
    return bytes;
}

std::string randomStoreBytes(size_t size)
{
    std::mt19937 random(75);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The file at path made anew by the statements, when it is the store given (the other is left
// whole); the bytes it then holds.
std::optional<std::string> remakeStore(const std::string& path, const std::string& only, SqlText sql)
{
    if (!only.empty() && path != only) return std::nullopt;
    fs::remove(path);
    SqliteDatabase db;
    EXPECT_TRUE(db.open(path));
    EXPECT_TRUE(db.execute(sql));
    db.close();
    return storeFileBytes(path);
}

// Columns and tables of the stores' own and more, as a later version or a hand might add.
std::optional<std::string> addToStore(const std::string& path)
{
    SqliteDatabase db;
    EXPECT_TRUE(db.open(path));
    const bool chat = path == chatStorePath();
    EXPECT_TRUE(db.execute(chat ? SqlText("ALTER TABLE chat ADD COLUMN extra TEXT; CREATE TABLE notes (a, b)")
                                : SqlText("ALTER TABLE message ADD COLUMN extra TEXT; CREATE TABLE notes (a, b)")));
    return std::nullopt;
}

// The stores' own columns, as they make them.
#define STORE_CHAT_COLUMNS                                                                                   \
    "id TEXT, sendDate TEXT, msgType INTEGER, contentType INTEGER, content TEXT, sendUserId TEXT, "          \
    "sendUserName TEXT, sendUserPic TEXT, userId TEXT, marking INTEGER, groupId TEXT, groupName TEXT, "      \
    "groupPicUrl TEXT, isIssueGroup TEXT"
#define STORE_MESSAGE_COLUMNS                                                                                \
    "id TEXT, sendId TEXT, sendName TEXT, sendPic TEXT, unReadCount TEXT, newMessage TEXT, sendDate TEXT, " \
    "userId TEXT, friendId TEXT, msgContentType TEXT, friendName TEXT, msgType INTEGER"

const StoreDamage kStoreDamages[] = {
    {"whole", [](const std::string&) { return std::optional<std::string>(); }},
    {"random bytes", [](const std::string& path) { return replaceStoreWith(path, randomStoreBytes(5000)); }},
    {"truncated",
     [](const std::string& path) {
         const std::string whole = storeFileBytes(path);
         return replaceStoreWith(path, whole.substr(0, whole.size() / 2));
     }},
    {"only its header", [](const std::string& path) { return replaceStoreWith(path, storeFileBytes(path).substr(0, 100)); }},
    {"a bad page size",
     [](const std::string& path) {
         std::string bytes = storeFileBytes(path);
         bytes[16] = '\x03';   // 1000, not a power of two
         bytes[17] = '\xE8';
         return replaceStoreWith(path, bytes);
     }},
    // The schema reads; only the check of the whole file finds the table's root page broken.
    {"a broken table page",
     [](const std::string& path) {
         std::string bytes = storeFileBytes(path);
         bytes.replace(kStorePageSize, 64, std::string(64, '\xFF'));
         return replaceStoreWith(path, bytes);
     }},
    // Sound files that cannot take the stores' rows.
    {"a chat table of other columns",
     [](const std::string& path) {
         return remakeStore(path, chatStorePath(), "CREATE TABLE chat (x TEXT); INSERT INTO chat VALUES ('一')");
     }},
    {"a message table of other columns",
     [](const std::string& path) {
         return remakeStore(path, messageStorePath(),
                            "CREATE TABLE message (id TEXT, sendId TEXT, body TEXT); "
                            "INSERT INTO message VALUES ('1', '11', '一')");
     }},
    {"tables of another program only",
     [](const std::string& path) {
         return remakeStore(path, "", "CREATE TABLE notes (a, b); INSERT INTO notes VALUES (1, '一')");
     }},
    {"a chat table without rowids",
     [](const std::string& path) {
         return remakeStore(path, chatStorePath(),
                            "CREATE TABLE chat (id TEXT PRIMARY KEY, sendDate TEXT, msgType INTEGER, "
                            "contentType INTEGER, content TEXT, sendUserId TEXT, sendUserName TEXT, "
                            "sendUserPic TEXT, userId TEXT, marking INTEGER, groupId TEXT, groupName TEXT, "
                            "groupPicUrl TEXT, isIssueGroup TEXT) WITHOUT ROWID");
     }},
    {"a column and a table more", addToStore},
    // Sound tables of the stores' columns whose schema refuses or undoes every row written: a
    // later version's column the program does not fill, a check, a trigger.
    {"a chat table with a column it must fill",
     [](const std::string& path) {
         return remakeStore(path, chatStorePath(), "CREATE TABLE chat (" STORE_CHAT_COLUMNS ", extra TEXT NOT NULL)");
     }},
    {"a chat table that checks every row false",
     [](const std::string& path) {
         return remakeStore(path, chatStorePath(), "CREATE TABLE chat (" STORE_CHAT_COLUMNS ", CHECK (0))");
     }},
    {"a chat table whose trigger deletes every row",
     [](const std::string& path) {
         return remakeStore(path, chatStorePath(),
                            "CREATE TABLE chat (" STORE_CHAT_COLUMNS "); "
                            "CREATE TRIGGER drop_rows AFTER INSERT ON chat BEGIN DELETE FROM chat; END");
     }},
    {"a message table with a column it must fill",
     [](const std::string& path) {
         return remakeStore(path, messageStorePath(),
                            "CREATE TABLE message (" STORE_MESSAGE_COLUMNS ", extra TEXT NOT NULL)");
     }},
    {"a message table that checks every row false",
     [](const std::string& path) {
         return remakeStore(path, messageStorePath(), "CREATE TABLE message (" STORE_MESSAGE_COLUMNS ", CHECK (0))");
     }},
    {"a message table whose trigger deletes every row",
     [](const std::string& path) {
         return remakeStore(path, messageStorePath(),
                            "CREATE TABLE message (" STORE_MESSAGE_COLUMNS "); "
                            "CREATE TRIGGER drop_rows AFTER INSERT ON message BEGIN DELETE FROM message; END");
     }},
    // Never followed: a dangling link would have SQLite make its target (outside the data folder,
    // open to all), a link to /dev/null a store that loses every write.
    {"a dangling link",
     [](const std::string& path) {
         fs::remove(path);
         const std::string target = path + "-elsewhere";
         fs::create_symlink(target, path);
         return std::optional<std::string>("->" + target);
     }},
    {"a link to /dev/null",
     [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink("/dev/null", path);
         return std::optional<std::string>("->/dev/null");
     }},
    {"a folder in its place",
     [](const std::string& path) {
         fs::remove(path);
         fs::create_directories(path + "/inside");
         return std::optional<std::string>("");
     }},
};

class DamagedStoreTest : public AppHarness, public ::testing::WithParamInterface<StoreDamage> {
protected:
    // Both stores as the program writes them, several pages each, with a conversation with "11".
    void writeWholeStores()
    {
        for (int i = 0; i < 60; ++i) {
            Value message = chatMessage("old-" + std::to_string(i), Value("11"), 1, "旧消息 " + std::string(200, 'x'),
                                        "20160301 09:00:00");
            ChatDB::sharedInstance()->insert(message);
            MessageDB::sharedInstance()->insert(Value::dict({{"id", "old-" + std::to_string(i)},
                                                             {"sendId", "11"},
                                                             {"sendName", "用户11"},
                                                             {"unReadCount", "0"},
                                                             {"newMessage", "旧消息 " + std::string(200, 'x')},
                                                             {"sendDate", "20160301 09:00:00"},
                                                             {"msgType", 1},
                                                             {"contentType", 1},
                                                             {"friendId", "11" + std::to_string(i)},
                                                             {"friendName", "用户11"}}));
        }
        ModelBase::resetSharedInstance<MessageDB>();
        ModelBase::resetSharedInstance<ChatDB>();
    }

    MessageView& conversations()
    {
        MainBoard::sharedInstance()->selectIndexPage(4);
        auto* centre = dynamic_cast<UserCenterBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(4)));
        EXPECT_NE(centre, nullptr);
        advance(1);
        Window::layoutAll();
        return *centre->viewMessage();
    }
};

TEST_P(DamagedStoreTest, TheNextPollIsStoredAndShownAndTheDamagedFileIsKept)
{
    const StoreDamage& damage = GetParam();
    signIn();
    writeWholeStores();
    std::optional<std::string> kept[2];
    const std::string paths[2] = {messageStorePath(), chatStorePath()};
    for (int i = 0; i < 2; ++i) kept[i] = damage.apply(paths[i]);

    // Ten messages of one chat in one poll.
    Value news = Value::array();
    for (int i = 0; i < kPolledMessages; ++i)
        news.append(chatMessage("new-" + std::to_string(i), Value("21"), 1, "新消息到了",
                                "20160302 10:00:0" + std::to_string(i)));
    reply(kDamagedStorePoll, Value::dict({{"STATUS", 0}, {"result", news}}));
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    startApp();
    ASSERT_TRUE(waitForRequestsTo(kDamagedStorePoll, 1));
    const std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);

    // The new messages are filed in both stores and their chat listed first.
    EXPECT_EQ(ChatDB::sharedInstance()->queryFriendMessage(Value("21")).count(), size_t{kPolledMessages});
    MessageView& list = conversations();
    ASSERT_GE(list.tableView()->numberOfRows(0), 1);
    auto* first = dynamic_cast<MessageCell*>(list.tableView()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textLabelView()->text(), "新消息到了");

    // A whole store keeps its rows; a new one starts empty.
    EXPECT_EQ(list.tableView()->numberOfRows(0), kept[0] ? 1 : 61);
    EXPECT_EQ(ChatDB::sharedInstance()->queryFriendMessage(Value("11")).count(), kept[1] ? 0u : 60u);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        const std::string aside = paths[i] + ".damaged";
        if (!kept[i]) {
            EXPECT_FALSE(fs::exists(aside));
            continue;
        }
        // The damaged file beside the new one, as it was; the new one the user's alone.
        ASSERT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_EQ(fs::status(paths[i]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        if (kept[i]->starts_with("->")) {
            EXPECT_EQ(fs::read_symlink(aside).string(), kept[i]->substr(2));
            EXPECT_FALSE(fs::exists(fs::symlink_status(paths[i] + "-elsewhere")));
        } else if (kept[i]->empty())
            EXPECT_TRUE(fs::is_directory(aside + "/inside"));
        else
            EXPECT_EQ(storeFileBytes(aside), *kept[i]);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(paths[i])));
        EXPECT_NE(log.find(paths[i] + " is damaged"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("数据库操作数据失败!"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedStoreTest, ::testing::ValuesIn(kStoreDamages),
                         [](const ::testing::TestParamInfo<StoreDamage>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
