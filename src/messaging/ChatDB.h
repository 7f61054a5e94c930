#pragma once

#include "core/LocalStore.h"

#include <memory>
#include <string>

// Every message received by the poller and sent from the chat screen, so that a chat is
// drawn from local data. A row's "userId" is the receiver: the signed-in user for a
// received message, the partner for a sent one. The same message delivered twice is kept
// twice.
class ChatDB : public LocalStore {
public:
    static const std::shared_ptr<ChatDB>& sharedInstance();

    // The file "chat.sqlite" in the documents folder; tests give their own file.
    ChatDB();
    explicit ChatDB(const std::string& path);

    // Adds one message; its receiveId, when it has one, names the receiver.
    void insert(const platform::Value& message);
    // The chat messages (kind 1) between the user and that user, both ways, oldest first.
    platform::Value queryFriendMessage(const platform::Value& friendId);
    // Every row of any kind between the user and the row's friendId, both ways.
    void deleteFriendMessage(const platform::Value& row);
    // Changes with every write to any chat store of the process (and with every store opened):
    // rows read at one count are the rows the store still holds while it stays.
    static unsigned long long writes() { return writes_; }

private:
    platform::SqliteStatement insert_;
    platform::SqliteStatement history_;
    platform::SqliteStatement delete_;
    static inline unsigned long long writes_ = 0;
};
