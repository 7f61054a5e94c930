/*
 * Keeps the signed-in user's conversation list in an SQLite table and prepares every statement
 * once, when the file opens. Each read and write binds the current user's id as the owner, so one
 * user's calls never touch another user's rows. Writers find a row through findFirstMatch, by
 * owner, friend and kind. file then rewrites that row or adds one, while update only rewrites.
 * Readers return rows as dictionaries keyed by the column names, and the request statements move a
 * friend's row between the pending, accepted and ignored kinds.
 */
#include "core/MessageDB.h"

#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

using platform::SqliteStatement;
using platform::Value;

namespace {

// The table's columns in select order; readRows and readRow name result columns by position from
// this list, so every select here must keep this order.
const std::vector<std::string>& messageColumnNames()
{
    static const std::vector<std::string> names = {"id",       "sendId",   "sendName",       "sendPic",
                                                   "unReadCount", "newMessage", "sendDate",   "userId",
                                                   "friendId", "msgContentType", "friendName", "msgType"};
    return names;
}

// The match query reads the rowid first, then the row; unReadCount is its sixth column.
constexpr int kUnReadCountColumn = 5;

// The last message an accepted friend request leaves in its row.
constexpr const char* kFriendsNow = "我们成为好友了，开始对话吧!";

// Kinds whose rows update: rewrites; others (-2, -3, the badge kinds) never overwrite a row.
bool rewritesRows(long long kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 9; }

}  // namespace

const std::shared_ptr<MessageDB>& MessageDB::sharedInstance()
{
    return platform::ModelBase::sharedInstance<MessageDB>();
}

// Opens the default file by delegating to the path constructor.
MessageDB::MessageDB() : MessageDB(platform::AppPaths::documentsDir() + "/message.sqlite") {}

// LocalStore is given the table and its columns, and the rest of the set-up runs only on an open
// file.
MessageDB::MessageDB(const std::string& path) : LocalStore(path, {{"message", messageColumnNames()}})
{
    // On a file that failed to open, no table is made and no statement is prepared.
    if (!isOpen()) return;
    // Only msgType has integer affinity, so kinds compare as numbers in the IN lists below; every
    // other value, counts included, is stored as text.
    execSql("CREATE TABLE IF NOT EXISTS message (id TEXT, sendId TEXT, sendName TEXT, sendPic TEXT, "
            "unReadCount TEXT, newMessage TEXT, sendDate TEXT, userId TEXT, friendId TEXT, "
            "msgContentType TEXT, friendName TEXT, msgType INTEGER)");
    // Every query filters by owner and friend, and a poll's lookup by kind too; the index
    // changes no result. Version 1 takes the kind into the index and drops the rows that
    // earlier polls filed from items without an integer kind, which no query ever finds.
    if (schemaVersion() < 1) {
        // The drop, the delete and the version bump commit together, and the stored version keeps
        // the delete from running at a later open.
        performInTransaction([this] {
            execSql("DROP INDEX IF EXISTS message_owner_friend");
            execSql("DELETE FROM message WHERE typeof(msgType) <> 'integer'");
            execSql("PRAGMA user_version = 1");
        });
    }
    // Made after the migration; IF NOT EXISTS makes every later open a no-op here.
    execSql("CREATE INDEX IF NOT EXISTS message_owner_friend_kind ON message (userId, friendId, msgType)");
    // The list is read in its order from this one, so no sorter holds every conversation's last
    // text (a long one several times over); it changes no result either.
    execSql("CREATE INDEX IF NOT EXISTS message_owner_date ON message (userId, sendDate)");

    // Rows of kinds 2, -2, 3 and -3 match an entry of any kind, so a kind-1 entry for a friend
    // with a pending request finds that row. The lowest rowid wins: with rows 5 (kind 4) and 7
    // (kind 2), a kind-4 entry finds row 5.
    findMatch_ = prepare("SELECT rowid, id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, userId, "
                         "friendId, msgContentType, friendName, msgType FROM message "
                         "WHERE userId = ?1 AND friendId = ?2 AND msgType IN (?3, 2, -2, 3, -3) "
                         "ORDER BY rowid LIMIT 1");
    // The owner in ?8 is always the current user and is never read from the entry.
    insert_ = prepare("INSERT INTO message (id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, "
                      "userId, friendId, msgContentType, friendName, msgType) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    // Rewrites every column except id, userId and friendId, which keep what the insert stored.
    updateRow_ = prepare("UPDATE message SET msgType = ?1, unReadCount = ?2, newMessage = ?3, sendId = ?4, "
                         "sendName = ?5, sendPic = ?6, sendDate = ?7, msgContentType = ?8, friendName = ?9 "
                         "WHERE rowid = ?10");
    // Removes all of the friend's rows, whatever their kind.
    delete_ = prepare("DELETE FROM message WHERE userId = ?1 AND friendId = ?2");
    // Kinds -3 and 9 are stored or rewritten but never listed.
    list_ = prepare("SELECT id, sendId, sendName, sendPic, unReadCount, newMessage, sendDate, userId, friendId, "
                    "msgContentType, friendName, msgType FROM message "
                    "WHERE userId = ?1 AND msgType IN (1, 2, 3, 4, -2) ORDER BY sendDate DESC");
    // substr counts characters on text, and the result has the same twelve columns as list_, so
    // the same names apply.
    listHeads_ = prepare("SELECT id, sendId, sendName, sendPic, unReadCount, substr(newMessage, 1, ?2), sendDate, "
                         "userId, friendId, msgContentType, friendName, msgType FROM message "
                         "WHERE userId = ?1 AND msgType IN (1, 2, 3, 4, -2) ORDER BY sendDate DESC");
    // The tab bars' badge reads only the counts of the listed rows, not their texts.
    unreadCounts_ = prepare("SELECT unReadCount FROM message WHERE userId = ?1 AND msgType IN (1, 2, 3, 4, -2)");
    // A row already at "0" is left alone: an update rewrites the row's last message whole.
    clearCount_ = prepare("UPDATE message SET unReadCount = '0' "
                          "WHERE userId = ?1 AND friendId = ?2 AND msgType IN (1, 2, 3, 4) AND unReadCount IS NOT '0'");
    // Turns a pending (2) or ignored (-2) request into a conversation of kind 1 with the fixed
    // text, a zero count and a fresh time.
    accept_ = prepare("UPDATE message SET unReadCount = '0', newMessage = ?3, msgType = 1, sendDate = ?4 "
                      "WHERE userId = ?1 AND friendId = ?2 AND msgType IN (2, -2)");
    // Only a pending request is ignored; its last message stays, and the time moves to now.
    ignore_ = prepare("UPDATE message SET unReadCount = '0', msgType = -2, sendDate = ?3 "
                      "WHERE userId = ?1 AND friendId = ?2 AND msgType = 2");
}

// Steps the match query once and reads the rowid and the count. The whole row is read only when
// asked for, from column 1 on, so the rowid is left out of it.
std::optional<MessageDB::Match> MessageDB::findFirstMatch(const Value& entry, bool wholeRow)
{
    findMatch_.bindText(1, currentUserId());
    findMatch_.bindText(2, entry["friendId"].toText());
    findMatch_.bindInt(3, entry["msgType"].toInt());
    std::optional<Match> match;
    SqliteStatement::Step step = findMatch_.step();
    if (step == SqliteStatement::Step::Row) {
        // The count is text; it reads with the same leniency as any other value.
        long long unReadCount = Value(findMatch_.columnTextView(kUnReadCountColumn)).toInt();
        // The row stays empty unless wholeRow is set.
        match = Match{findMatch_.columnInt(0), Value(), unReadCount};
        if (wholeRow) match->row = readRow(findMatch_, messageColumnNames(), 1);
    }
    // The reset comes before any return, so the next call can bind again even after a failure.
    findMatch_.reset();
    // A failed step is logged and reads as no match, so file then inserts a new row.
    if (step == SqliteStatement::Step::Failed) logFailure();
    return match;
}

// Returns an empty Value when no row matches.
Value MessageDB::hasMessage(const Value& entry)
{
    std::optional<Match> match = findFirstMatch(entry, true);
    return match ? match->row : Value();
}

// The entry's contentType is stored as msgContentType.
void MessageDB::insert(const Value& entry)
{
    insert_.bindValue(1, entry["id"]);
    insert_.bindValue(2, entry["sendId"]);
    insert_.bindValue(3, entry["sendName"]);
    insert_.bindValue(4, entry["sendPic"]);
    insert_.bindValue(5, entry["unReadCount"]);
    insert_.bindValue(6, entry["newMessage"]);
    insert_.bindValue(7, entry["sendDate"]);
    insert_.bindText(8, currentUserId());
    insert_.bindValue(9, entry["friendId"]);
    insert_.bindValue(10, entry["contentType"]);
    insert_.bindValue(11, entry["friendName"]);
    insert_.bindValue(12, entry["msgType"]);
    runStatement(insert_);
}

void MessageDB::updateRow(long long rowid, const Value& entry)
{
    updateRow_.bindValue(1, entry["msgType"]);
    updateRow_.bindValue(2, entry["unReadCount"]);
    updateRow_.bindValue(3, entry["newMessage"]);
    updateRow_.bindValue(4, entry["sendId"]);
    updateRow_.bindValue(5, entry["sendName"]);
    updateRow_.bindValue(6, entry["sendPic"]);
    updateRow_.bindValue(7, entry["sendDate"]);
    updateRow_.bindValue(8, entry["contentType"]);
    updateRow_.bindValue(9, entry["friendName"]);
    updateRow_.bindInt(10, rowid);
    runStatement(updateRow_);
}

// A kind outside rewritesRows, or an entry with no matching row, writes nothing: update never
// inserts.
void MessageDB::update(const Value& entry)
{
    if (!rewritesRows(entry["msgType"].toInt())) return;
    if (std::optional<Match> match = findFirstMatch(entry, false)) updateRow(match->rowid, entry);
}

// With countUnread the count is set into the entry before it is written. For example, a matching
// row holding 3 gives "4", and no row gives "1".
void MessageDB::file(const Value& entry, bool countUnread)
{
    std::optional<Match> match = findFirstMatch(entry, false);
    if (!match) {
        if (countUnread) entry.set("unReadCount", Value("1"));
        insert(entry);
        return;
    }
    if (countUnread) entry.set("unReadCount", Value(std::to_string(match->unReadCount + 1)));
    // An entry of a kind that does not rewrite, such as -2, leaves the matching row as it was,
    // even with a raised count.
    if (rewritesRows(entry["msgType"].toInt())) updateRow(match->rowid, entry);
}

// Binds the owner as ?1 and the friend as ?2; any other parameters must be bound by the caller
// before this runs.
bool MessageDB::runForFriend(SqliteStatement& statement, const Value& friendId)
{
    statement.bindText(1, currentUserId());
    statement.bindText(2, friendId.toText());
    return runStatement(statement);
}

void MessageDB::deleteFriendMessage(const Value& row) { runForFriend(delete_, row["friendId"]); }

Value MessageDB::queryFriendMessage()
{
    list_.bindText(1, currentUserId());
    return readRows(list_, messageColumnNames());
}

// The clamp keeps the bound length within a 32-bit int, so a request of SIZE_MAX characters binds
// 2147483647.
Value MessageDB::queryFriendMessage(size_t characters)
{
    listHeads_.bindText(1, currentUserId());
    listHeads_.bindInt(2, static_cast<long long>(std::min<size_t>(characters, INT32_MAX)));
    return readRows(listHeads_, messageColumnNames());
}

Value MessageDB::queryUnreadCounts()
{
    unreadCounts_.bindText(1, currentUserId());
    return readRows(unreadCounts_, {"unReadCount"});
}

// Touches kinds 1 to 4 only, and only rows not already at "0".
void MessageDB::updateFriendCountClear(const Value& friendId) { runForFriend(clearCount_, friendId); }

// Parameters 3 and 4 are bound here, before runForFriend binds the owner and friend.
void MessageDB::acceptFriendRequest(const Value& friendId)
{
    accept_.bindText(3, kFriendsNow);
    accept_.bindText(4, getCurrentTime());
    runForFriend(accept_, friendId);
}

void MessageDB::ignoreFriendRequest(const Value& friendId)
{
    ignore_.bindText(3, getCurrentTime());
    runForFriend(ignore_, friendId);
}

// The fixed-width format is 17 characters and fits the 32-byte buffer, and its text order is time
// order, which the lists' ORDER BY sendDate relies on.
std::string MessageDB::getCurrentTime() const
{
    // The main run loop's wall clock, with its fraction of a second dropped.
    auto seconds = static_cast<std::time_t>(std::floor(platform::RunLoop::main().wallNow()));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d %H:%M:%S", &local);
    return text;
}
