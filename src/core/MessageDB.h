#pragma once

#include "core/LocalStore.h"

#include <cstddef>
#include <memory>
#include <string>

// The conversation list: one row per other user and kind of conversation, with the last
// message, its time, its sender and the unread count. Rows are dictionaries keyed by the
// column names; entries come in with the content kind under "contentType" and go out with
// it under "msgContentType" and the owner under "userId".
class MessageDB : public LocalStore {
public:
    static const std::shared_ptr<MessageDB>& sharedInstance();

    // The file "message.sqlite" in the documents folder; tests give their own file.
    MessageDB();
    explicit MessageDB(const std::string& path);

    // The first row, in storage order, of the user's rows with the entry's friendId whose
    // kind the entry's kind matches; absent when there is none.
    platform::Value hasMessage(const platform::Value& entry);
    void insert(const platform::Value& entry);
    // For kinds 1, 2, 3, 4 and 9: rewrites the row hasMessage finds for the entry (only
    // that row, so a user's other rows keep their own kinds and counts); id and owner stay.
    void update(const platform::Value& entry);
    // Files an entry as both writers do: the matching row is rewritten, else a row is
    // added. With countUnread the entry carries one unread message more than that row.
    void file(const platform::Value& entry, bool countUnread);

    void deleteFriendMessage(const platform::Value& row);
    // The listed rows (kinds 1, 2, 3, 4 and -2), newest first.
    platform::Value queryFriendMessage();
    // The same rows with newMessage cut to its first `characters` characters, for a list that
    // shows a line of it: a long last message is not read whole for its first words.
    platform::Value queryFriendMessage(size_t characters);
    // The unread counts of the listed rows, each a row of its `unReadCount` alone.
    platform::Value queryUnreadCounts();
    void updateFriendCountClear(const platform::Value& friendId);
    void acceptFriendRequest(const platform::Value& friendId);
    void ignoreFriendRequest(const platform::Value& friendId);

    // Now, in local time, as "yyyyMMdd HH:mm:ss".
    std::string getCurrentTime() const;

private:
    struct Match {
        long long rowid = 0;
        platform::Value row;   // only when asked for
        long long unReadCount = 0;
    };

    platform::SqliteStatement findMatch_;
    platform::SqliteStatement insert_;
    platform::SqliteStatement updateRow_;
    platform::SqliteStatement delete_;
    platform::SqliteStatement list_;
    platform::SqliteStatement listHeads_;
    platform::SqliteStatement unreadCounts_;
    platform::SqliteStatement clearCount_;
    platform::SqliteStatement accept_;
    platform::SqliteStatement ignore_;

    std::optional<Match> findFirstMatch(const platform::Value& entry, bool wholeRow);
    void updateRow(long long rowid, const platform::Value& entry);
    bool runForFriend(platform::SqliteStatement& statement, const platform::Value& friendId);
};
