#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

// What filing one poll reply left for the poller to do once both stores have committed.
struct PollReplyOutcome {
    // Conversation items filed (kinds other than 5 and 6): "friendBadge" and the notice.
    int conversationItems = 0;
    // The content of the reply's first item of kind 5 (posts) and of kind 6 (notices), when
    // the reply held one: the counts the badges show.
    std::optional<platform::Value> publicBadgeNum;
    std::optional<platform::Value> messageBadgeNum;
};

// Files the items of one poll reply into the local stores: every item into the chat store,
// first to last, then the conversation items into the conversation store, last to first,
// so that a user's row keeps the values of that user's first item. Each store takes the
// reply in one transaction. While a chat is open, only the open partner's messages are
// filed as read; everyone else's still count as unread.
class PollReplyFiler {
public:
    static PollReplyOutcome file(const platform::Value& items, const std::optional<std::string>& openChatPartnerId);

    // The conversation entry of a received message (the sender is the friend), unread "0".
    static platform::Value conversationEntry(const platform::Value& message);
};
