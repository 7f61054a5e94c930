#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
// so that a user's row keeps the values of that user's first item. Items that carry no
// message (no integer msgType, or no sender for a conversation kind) are left out. The reply
// is filed a batch at a time, each store's share of a batch in one transaction, so that a
// long reply leaves the run loop turning between batches. While a chat is open, only the
// open partner's messages are filed as read; everyone else's still count as unread.
class PollReplyFiler {
public:
    PollReplyFiler(const platform::Value& items, std::optional<std::string> openChatPartnerId);

    // Files up to `maxItems` more steps (an item into one store); true once all is filed.
    bool fileNext(size_t maxItems);
    const PollReplyOutcome& outcome() const { return outcome_; }

    // The whole reply at once.
    static PollReplyOutcome file(const platform::Value& items, const std::optional<std::string>& openChatPartnerId);

    // Whether a reply's item is a message the stores can keep.
    static bool carriesMessage(const platform::Value& item);
    // The conversation entry of a received message (the sender is the friend), unread "0".
    static platform::Value conversationEntry(const platform::Value& message);

private:
    std::vector<platform::Value> items_;
    std::optional<std::string> openChatPartnerId_;
    size_t chatFiled_ = 0;            // from the first item on
    size_t conversationsLeft_ = 0;    // filed from the last item back
    PollReplyOutcome outcome_;

    void fileConversation(const platform::Value& item);
};
