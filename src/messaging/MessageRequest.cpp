#include "messaging/MessageRequest.h"

#include "core/LoginStore.h"
#include "core/MessageStatusBar.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "messaging/ChatRegistration.h"
#include "messaging/PollReplyFiler.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/FormRequest.h"

#include <optional>
#include <string>

using platform::FormRequest;
using platform::RunLoop;
using platform::Timer;
using platform::UserDefaults;
using platform::Value;

namespace {
constexpr const char* kHideCall = "hideMessage";
}  // namespace

MessageRequest::MessageRequest() = default;
MessageRequest::~MessageRequest() = default;

const std::shared_ptr<MessageRequest>& MessageRequest::sharedInstance()
{
    return platform::ModelBase::sharedInstance<MessageRequest>();
}

void MessageRequest::resetSharedInstance()
{
    if (platform::ModelBase::hasSharedInstance<MessageRequest>()) {
        sharedInstance()->stop();
        RunLoop::main().cancelPerform(sharedInstance().get(), kHideCall);
    }
    platform::ModelBase::resetSharedInstance<MessageRequest>();
}

void MessageRequest::load()
{
    if (LoginStore::hasLogin()) startTimer(kNormalSeconds);
}

void MessageRequest::unload() { stop(); }

// The pending hiding is left to run: a notice shown just before must still go at its time.
void MessageRequest::stop()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
    cancelAllRequests();
    isRequest_ = false;
    filing_.reset();
    chatBoard_.reset();
}

void MessageRequest::setModel(bool chatOpen)
{
    if (!LoginStore::hasLogin()) return;
    startTimer(chatOpen ? kChatSeconds : kNormalSeconds);
}

void MessageRequest::setChatBoard(std::shared_ptr<ChatRegistration> chat) { chatBoard_ = std::move(chat); }

void MessageRequest::startTimer(double intervalSeconds)
{
    if (timer_) timer_->invalidate();
    // The timer keeps the poller alive: once started, polling goes on for the whole process.
    timer_ = Timer::schedule(platform::seconds(intervalSeconds), true, shared_from_this(),
                             [this](Timer&) { checkMessage(); });
    timer_->fire();
}

void MessageRequest::checkMessage()
{
    if (isRequest()) return;
    // A stored record outlives its log-out; it must never poll for a signed-out user.
    if (!LoginStore::hasLogin()) return;
    getAllMessage();
}

void MessageRequest::getAllMessage()
{
    ServerRequest::signedIn(this, kPath).send(kTag);
    isRequest_ = true;
}

void MessageRequest::handleRequest(FormRequest& request)
{
    if (request.failed() || request.cancelled()) {
        // Nothing shown and nothing retried: the next tick polls again.
        isRequest_ = false;
        return;
    }
    if (!request.succeeded()) return;
    isRequest_ = false;

    ReplyHandler::Reply reply = ReplyHandler::read(request);
    if (!reply.succeeded()) return;
    scheduleHideMessage();
    fileReply(reply.envelope.result());
}

void MessageRequest::scheduleHideMessage()
{
    // Every successful reply schedules its own hiding; an earlier one is left to run.
    RunLoop::main().performAfter(shared_from_this(), kHideCall, Value(), platform::seconds(kHideNoticeSeconds),
                                 [](const Value&) { MessageStatusBar::sharedInstance()->hide(); });
}

void MessageRequest::fileReply(const Value& items)
{
    std::optional<std::string> openPartner;
    if (chatBoard_) openPartner = chatBoard_->chatPartnerId();
    filing_ = std::make_unique<PollReplyFiler>(items, std::move(openPartner));
    fileNextBatch();
}

void MessageRequest::fileNextBatch()
{
    if (!filing_) return;
    if (filing_->fileNext(kFilingBatch)) {
        finishFiling();
        return;
    }
    // The poller lives for the process; a stop meanwhile drops the filer and the pass ends.
    std::weak_ptr<MessageRequest> weak = weak_from_this();
    RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->fileNextBatch();
    });
}

void MessageRequest::finishFiling()
{
    PollReplyOutcome outcome = filing_->outcome();
    filing_.reset();

    // The counts are the server's latest, replaced and never added up.
    UserDefaults& defaults = UserDefaults::standard();
    if (outcome.publicBadgeNum) {
        defaults.set("publicBadgeNum", *outcome.publicBadgeNum);
        defaults.set("publicBadge", Value(true));
    }
    if (outcome.messageBadgeNum) {
        defaults.set("messageBadgeNum", *outcome.messageBadgeNum);
        defaults.set("messageBadge", Value(true));
    }
    if (outcome.conversationItems > 0) {
        defaults.set("friendBadge", Value(true));
        MessageStatusBar::sharedInstance()->showStatusMessage(kNewMessageNotice);
    }

    platform::NoticeCenter::shared().post("badge");
    // Held for the call: the chat may unregister itself while it reloads.
    if (auto chat = chatBoard_) chat->loadCache();
}
