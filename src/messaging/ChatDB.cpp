#include "messaging/ChatDB.h"

#include "platform/base/AppPaths.h"
#include "platform/store/SqliteStatement.h"

#include <vector>

using platform::Value;

namespace {

// The columns read back: all but isIssueGroup.
const std::vector<std::string>& chatColumnNames()
{
    static const std::vector<std::string> names = {"id",           "sendDate",    "msgType",     "contentType", "content",
                                                   "sendUserId",   "sendUserName", "sendUserPic", "userId",     "marking",
                                                   "groupId",      "groupName",   "groupPicUrl"};
    return names;
}

// The columns written: those read back and isIssueGroup.
std::vector<std::string> writtenColumnNames()
{
    std::vector<std::string> names = chatColumnNames();
    names.push_back("isIssueGroup");
    return names;
}

}  // namespace

const std::shared_ptr<ChatDB>& ChatDB::sharedInstance() { return platform::ModelBase::sharedInstance<ChatDB>(); }

ChatDB::ChatDB() : ChatDB(platform::AppPaths::documentsDir() + "/chat.sqlite") {}

ChatDB::ChatDB(const std::string& path) : LocalStore(path, {{"chat", writtenColumnNames()}})
{
    ++writes_;
    if (!isOpen()) return;
    execSql("CREATE TABLE IF NOT EXISTS chat (id TEXT, sendDate TEXT, msgType INTEGER, contentType INTEGER, "
            "content TEXT, sendUserId TEXT, sendUserName TEXT, sendUserPic TEXT, userId TEXT, marking INTEGER, "
            "groupId TEXT, groupName TEXT, groupPicUrl TEXT, isIssueGroup TEXT)");
    // A chat is read and deleted by its two ids; the indexes change no result. The second
    // holds each chat's rows in their order, both ways in one, so a chat is read in one pass
    // without a sorter (which would hold every row's text, a long text several times over).
    execSql("CREATE INDEX IF NOT EXISTS chat_receiver_sender ON chat (userId, sendUserId)");
    execSql("CREATE INDEX IF NOT EXISTS chat_pair_date "
            "ON chat (min(sendUserId, userId), max(sendUserId, userId), msgType, sendDate)");
    // Version 1 drops the rows that earlier polls filed from items without an integer kind.
    if (schemaVersion() < 1) {
        performInTransaction([this] {
            execSql("DELETE FROM chat WHERE typeof(msgType) <> 'integer'");
            execSql("PRAGMA user_version = 1");
        });
    }

    insert_ = prepare("INSERT INTO chat (id, sendDate, msgType, contentType, content, sendUserId, sendUserName, "
                      "sendUserPic, userId, marking, groupId, groupName, groupPicUrl, isIssueGroup) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11, ?12, '')");
    // The rows between the two ids either way, in the order of chat_pair_date.
    history_ = prepare("SELECT id, sendDate, msgType, contentType, content, sendUserId, sendUserName, sendUserPic, "
                       "userId, marking, groupId, groupName, groupPicUrl FROM chat "
                       "WHERE min(sendUserId, userId) = min(?1, ?2) AND max(sendUserId, userId) = max(?1, ?2) "
                       "AND msgType = 1 ORDER BY sendDate, rowid");
    delete_ = prepare("DELETE FROM chat WHERE (userId = ?1 AND sendUserId = ?2) OR (userId = ?2 AND sendUserId = ?1)");
}

void ChatDB::insert(const Value& message)
{
    ++writes_;
    const Value& receiveId = message["receiveId"];
    insert_.bindValue(1, message["id"]);
    insert_.bindValue(2, message["sendDate"]);
    insert_.bindValue(3, message["msgType"]);
    insert_.bindValue(4, message["contentType"]);
    insert_.bindValue(5, message["content"]);
    insert_.bindValue(6, message["sendUserId"]);
    insert_.bindValue(7, message["sendUserName"]);
    insert_.bindValue(8, message["sendUserPic"]);
    insert_.bindText(9, receiveId.isNothing() ? currentUserId() : receiveId.toText());
    insert_.bindValue(10, message["groupId"]);
    insert_.bindValue(11, message["groupName"]);
    insert_.bindValue(12, message["groupPic"]);
    runStatement(insert_);
}

Value ChatDB::queryFriendMessage(const Value& friendId)
{
    history_.bindText(1, currentUserId());
    history_.bindText(2, friendId.toText());
    return readRows(history_, chatColumnNames());
}

void ChatDB::deleteFriendMessage(const Value& row)
{
    ++writes_;
    delete_.bindText(1, currentUserId());
    delete_.bindText(2, row["friendId"].toText());
    runStatement(delete_);
}
