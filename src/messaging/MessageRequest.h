#pragma once

#include "platform/net/ModelBase.h"
#include "platform/base/Value.h"

#include <memory>

namespace platform {
class FormRequest;
class Timer;
}  // namespace platform

class ChatRegistration;
class PollReplyFiler;

// The message poller. There is no push channel: chat messages, friend requests and the counts
// behind the tab badges all arrive by asking the school server for everything new, every 20 s
// (every 5 s while a chat is open). A reply is filed into the chat and conversation stores,
// the badge flags are raised, "您有新消息" shows over the status bar and "badge" is posted.
//
// Start-up calls sharedInstance() and then setModel(false); the main screen opened after a
// sign-in calls setModel(false) once the login is stored; the chat screen registers with
// setChatBoard and calls setModel(true) when it will appear and setModel(false) when it has
// disappeared.
class MessageRequest : public platform::ModelBase, public std::enable_shared_from_this<MessageRequest> {
public:
    static constexpr const char* kPath = "app/common/get_all_msg.action";
    static constexpr int kTag = 9527;
    static constexpr double kNormalSeconds = 20;
    static constexpr double kChatSeconds = 5;
    static constexpr double kHideNoticeSeconds = 2;
    static constexpr const char* kNewMessageNotice = "您有新消息";
    // Items filed into one store per pass of the run loop: a long reply is filed over several
    // passes, and the next poll waits until it is all filed.
    static constexpr size_t kFilingBatch = 250;

    // Made on first use; when signed in then, polling starts at once at the normal rate.
    static const std::shared_ptr<MessageRequest>& sharedInstance();
    // Tests: stops the poller's timer, its request and its pending hiding, and forgets it.
    static void resetSharedInstance();
    // Signing out: the timer and the request on its way stop; a notice shown goes when its
    // hiding was due. A sign-in starts the poll again (setModel).
    void stop();

    // The rate: every 5 s while a chat screen is open, else every 20 s; polls at once (unless
    // a poll is still out). Does nothing while signed out.
    void setModel(bool chatOpen);

    // The chat registration, held while set; none when no chat is open.
    void setChatBoard(std::shared_ptr<ChatRegistration> chat);
    const std::shared_ptr<ChatRegistration>& chatBoard() const { return chatBoard_; }

    // A poll is out and not yet answered and filed: ticks are skipped, not queued.
    bool isRequest() const { return isRequest_ || filing_ != nullptr; }

    void handleRequest(platform::FormRequest& request) override;

protected:
    void load() override;
    void unload() override;

private:
    friend class platform::ModelBase;
    MessageRequest();
    ~MessageRequest() override;

    std::shared_ptr<platform::Timer> timer_;
    bool isRequest_ = false;
    std::shared_ptr<ChatRegistration> chatBoard_;
    std::unique_ptr<PollReplyFiler> filing_;

    void startTimer(double intervalSeconds);
    void checkMessage();
    void getAllMessage();
    void fileReply(const platform::Value& items);
    void fileNextBatch();
    void finishFiling();
    void scheduleHideMessage();
};
