#pragma once

#include "SimScript.h"

#include "platform/base/Value.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// The sample school's chat, answered in code because it depends on who asks and when:
// - a poll ("app/common/get_all_msg.action") brings, once per user and only when the sample
//   batch is on, a colleague's chat over the last three days (emoji, a served picture, a
//   note), a student's unread messages, a friend request and the counts of kinds 5 and 6, all
//   dated from the moment of the poll; then whatever answers are queued for that user;
// - a send ("app/talk/send_msg.action") answers with the message it made (a new id, dated
//   now, the text or the address where it serves the uploaded picture) and queues the
//   partner's answer for the sender's next poll;
// - "files/talk/<n>.png" serves the pictures sent.
// A poll with nothing to bring is left to the data folder.
class SimMessages {
public:
    void setSampleBatch(bool on) { sampleBatch_ = on; }

    std::optional<SimReply> replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl);

    // The batch for a user as of a moment, for the tests of its contents.
    static platform::Value sampleBatch(const std::string& userId, std::time_t now, const std::string& baseUrl);

private:
    std::optional<SimReply> poll(const SimRequest& request, const std::string& baseUrl);
    SimReply send(const SimRequest& request, const std::string& baseUrl);
    std::optional<SimReply> picture(std::string_view path);

    std::mutex mutex_;
    std::atomic<bool> sampleBatch_ = false;
    std::set<std::string> served_;
    std::map<std::string, platform::Value> queued_;   // by user id: an array of messages
    std::map<std::string, std::string> pictures_;     // by path under "files/"
    long long nextId_ = 1;
};

}  // namespace schoolsim
