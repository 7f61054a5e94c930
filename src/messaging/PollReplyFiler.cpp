#include "messaging/PollReplyFiler.h"

#include "messaging/ChatDB.h"
#include "core/MessageDB.h"

using platform::Value;

namespace {

constexpr long long kPublicPostCount = 5;
constexpr long long kNoticeCount = 6;

}  // namespace

Value PollReplyFiler::conversationEntry(const Value& message)
{
    return Value::dict({
        {"id", message["id"]},
        {"sendId", message["sendUserId"]},
        {"sendName", message["sendUserName"]},
        {"sendPic", message["sendUserPic"]},
        {"unReadCount", Value("0")},
        {"newMessage", message["content"]},
        {"sendDate", message["sendDate"]},
        {"msgType", message["msgType"]},
        {"contentType", message["contentType"]},
        {"friendId", message["sendUserId"]},
        {"friendName", message["sendUserName"]},
    });
}

PollReplyOutcome PollReplyFiler::file(const Value& items, const std::optional<std::string>& openChatPartnerId)
{
    const platform::ValueArray& list = items.elements();

    ChatDB& chat = *ChatDB::sharedInstance();
    chat.performInTransaction([&] {
        for (const Value& item : list) chat.insert(item);
    });

    PollReplyOutcome outcome;
    MessageDB& conversations = *MessageDB::sharedInstance();
    conversations.performInTransaction([&] {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Value& item = *it;
            long long kind = item["msgType"].toInt();
            // Filed from the last item back, so the first item of a kind gives the count.
            if (kind == kPublicPostCount) {
                outcome.publicBadgeNum = item["content"];
            } else if (kind == kNoticeCount) {
                outcome.messageBadgeNum = item["content"];
            } else {
                ++outcome.conversationItems;
                bool fromOpenPartner = openChatPartnerId && item["sendUserId"].toText() == *openChatPartnerId;
                conversations.file(conversationEntry(item), !fromOpenPartner);
            }
        }
    });
    return outcome;
}
