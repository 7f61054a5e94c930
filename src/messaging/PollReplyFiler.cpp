/*
 * Files one poll reply's message items into the chat store and then the conversation store, a
 * batch per call. The constructor keeps only the items that carry a message. fileNext inserts them
 * into the chat store first to last, one transaction per call, and only when that is done files
 * conversation items from the last back, counting conversationsLeft_ down, so each sender's first
 * item is filed last. Badge kinds 5 and 6 set the outcome's counts in place of a conversation row.
 */
#include "messaging/PollReplyFiler.h"

#include "messaging/ChatDB.h"
#include "core/MessageDB.h"

#include <algorithm>
#include <limits>

using platform::Value;

namespace {

constexpr long long kPublicPostCount = 5;
constexpr long long kNoticeCount = 6;

// Accepts an optional leading minus followed by at least one digit: "" and "-" are rejected, while
// "-12" and "007" pass.
bool isIntegerText(const std::string& text)
{
    size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits == text.size()) return false;
    return std::all_of(text.begin() + static_cast<long>(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isBadgeKind(long long kind) { return kind == kPublicPostCount || kind == kNoticeCount; }

}  // namespace

bool PollReplyFiler::carriesMessage(const Value& item)
{
    if (!item.isDict()) return false;
    const Value& kind = item["msgType"];
    // msgType may come as an integer or as text of digits, and either form is then read with
    // toInt.
    if (kind.kind() != Value::Kind::Int && !(kind.isText() && isIntegerText(kind.toText()))) return false;
    // A badge count names no sender; every other kind is filed under its sender.
    return isBadgeKind(kind.toInt()) || !item["sendUserId"].toText().empty();
}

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

PollReplyFiler::PollReplyFiler(const Value& items, std::optional<std::string> openChatPartnerId)
    : openChatPartnerId_(std::move(openChatPartnerId))
{
    for (const Value& item : items.elements())
        if (carriesMessage(item)) items_.push_back(item);
    conversationsLeft_ = items_.size();
}

PollReplyOutcome PollReplyFiler::file(const Value& items, const std::optional<std::string>& openChatPartnerId)
{
    PollReplyFiler filer(items, openChatPartnerId);
    // With no limit, the first call fills the chat store and returns false, and the next files
    // every conversation item, so the loop runs twice, or once when no item was kept.
    while (!filer.fileNext(std::numeric_limits<size_t>::max())) {
    }
    return filer.outcome();
}

bool PollReplyFiler::fileNext(size_t maxItems)
{
    // Both stores open at a signed-in user's first poll, whatever it brings.
    ChatDB& chat = *ChatDB::sharedInstance();
    if (chatFiled_ < items_.size()) {
        const size_t end = chatFiled_ + std::min(maxItems, items_.size() - chatFiled_);
        chat.performInTransaction([&] {
            for (; chatFiled_ < end; ++chatFiled_) chat.insert(items_[chatFiled_]);
        });
        return false;
    }
    // begin is where this batch stops counting down: with 10 left and maxItems 4, indexes 9 down
    // to 6 are filed and 6 remain.
    const size_t begin = conversationsLeft_ - std::min(maxItems, conversationsLeft_);
    MessageDB& conversations = *MessageDB::sharedInstance();
    conversations.performInTransaction([&] {
        for (; conversationsLeft_ > begin; --conversationsLeft_) fileConversation(items_[conversationsLeft_ - 1]);
    });
    return conversationsLeft_ == 0;
}

void PollReplyFiler::fileConversation(const Value& item)
{
    const long long kind = item["msgType"].toInt();
    // Filed from the last item back, so the first item of a kind gives the count.
    if (kind == kPublicPostCount) {
        outcome_.publicBadgeNum = item["content"];
    } else if (kind == kNoticeCount) {
        outcome_.messageBadgeNum = item["content"];
    } else {
        ++outcome_.conversationItems;
        const bool fromOpenPartner = openChatPartnerId_ && item["sendUserId"].toText() == *openChatPartnerId_;
        MessageDB::sharedInstance()->file(conversationEntry(item), !fromOpenPartner);
    }
}
