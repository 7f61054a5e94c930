/*
 * Tests the simulator's message store through replyFor alone. A poll of get_all_msg returns the
 * sample batch, but only when enabled. A send answers with the message it made and queues a reply
 * for the next poll. A sent picture is then fetched back at the address its answer gave. Each test
 * builds its own SimMessages, so queued batches and replies stay within that test.
 */
#include "SimMessages.h"
#include "SimRequest.h"

#include "platform/base/JsonCodec.h"

#include <gtest/gtest.h>

#include <set>

using platform::Value;
using schoolsim::SimMessages;
using schoolsim::SimRequest;

namespace {

// Picture addresses in send answers start with this base; the third test strips it to request the
// file back.
constexpr const char* kBase = "http://127.0.0.1:8600/";

// A non-empty file becomes one PNG upload part named "file"; an empty string adds none.
SimRequest request(const std::string& path, schoolsim::SimFields fields, std::string file = {})
{
    SimRequest r;
    r.path = path;
    r.fields = std::move(fields);
    if (!file.empty()) r.files.push_back({"file", "file.png", "image/png", std::move(file)});
    return r;
}

// The result of a reply, or nothing when the messages left the path to the data folder.
Value resultOf(const std::optional<schoolsim::SimReply>& reply)
{
    if (!reply) return Value();
    return platform::JsonCodec::parse(reply->body)["result"];
}

Value poll(SimMessages& messages, const std::string& user)
{
    // The path goes both into the request and as replyFor's second argument.
    return resultOf(messages.replyFor(request("app/common/get_all_msg.action", {{"id", user}}), "app/common/get_all_msg.action", kBase));
}

}  // namespace

TEST(SimMessagesTest, TheSampleBatchComesOncePerUserAndOnlyWhenAskedFor)
{
    SimMessages off;
    // Without setSampleBatch(true) the poll yields no result.
    EXPECT_TRUE(poll(off, "7").isAbsent());

    SimMessages messages;
    messages.setSampleBatch(true);
    Value first = poll(messages, "7");
    ASSERT_TRUE(first.isArray());
    EXPECT_EQ(first.count(), SimMessages::sampleBatch("7", 0, kBase).count());
    // The batch is handed out once per user: the second poll for "7" is empty while "8" still gets
    // a full batch.
    EXPECT_TRUE(poll(messages, "7").isAbsent());
    EXPECT_EQ(poll(messages, "8").count(), first.count());
}

TEST(SimMessagesTest, TheBatchHoldsEveryKindAndAColleaguesThreeDays)
{
    // A fixed time keeps the sendDate strings the same on every run.
    const std::time_t now = 1700000000;
    Value batch = SimMessages::sampleBatch("7", now, kBase);
    std::set<std::string> kinds, contentTypes, days;
    for (const Value& item : batch.elements()) {
        kinds.insert(item["msgType"].toText());
        if (item["sendUserId"].toText() == "2001") {
            contentTypes.insert(item["contentType"].toText());
            // The first eight characters of sendDate are taken as the day; colleague 2001's
            // messages span three of them.
            days.insert(item["sendDate"].toText().substr(0, 8));
        }
        EXPECT_EQ(item["sendDate"].toText().size(), 17u);
        EXPECT_NE(item["sendUserId"].toText(), "7");   // the user's own side comes from sending
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"1", "2", "5", "6"}));
    EXPECT_EQ(contentTypes, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_EQ(days.size(), 3u);
}

TEST(SimMessagesTest, ASendAnswersWithTheMessageMadeAndQueuesTheReply)
{
    SimMessages messages;
    const char* send = "app/talk/send_msg.action";
    Value text = resultOf(messages.replyFor(
        request(send, {{"id", "7"}, {"bisId", "12"}, {"bisType", "1"}, {"talkType", "1"}, {"talkContent", " hi "}}), send, kBase));
    EXPECT_EQ(text["content"].toText(), " hi ");
    EXPECT_EQ(text["sendUserId"].toText(), "7");
    EXPECT_EQ(text["contentType"].toInt(), 1);
    EXPECT_EQ(text["msgType"].toInt(), 1);

    Value picture = resultOf(messages.replyFor(
        request(send, {{"id", "7"}, {"bisId", "12"}, {"bisType", "1"}, {"talkType", "2"}}, "PNGBYTES"), send, kBase));
    // Each send gets its own id.
    EXPECT_NE(picture["id"].toText(), text["id"].toText());
    EXPECT_EQ(picture["contentType"].toInt(), 2);
    const std::string address = picture["content"].toText();
    ASSERT_EQ(address.rfind(kBase, 0), 0u);
    const std::string served = address.substr(std::string(kBase).size());
    auto bytes = messages.replyFor(request(served, {}), served, kBase);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->body, "PNGBYTES");

    // Each send queued one answer from bisId 12, and this poll drains both, so the next one for
    // "7" is empty and "12" never had any.
    Value answers = poll(messages, "7");
    ASSERT_EQ(answers.count(), 2u);
    EXPECT_EQ(answers.at(0)["sendUserId"].toText(), "12");
    EXPECT_TRUE(poll(messages, "7").isAbsent());
    EXPECT_TRUE(poll(messages, "12").isAbsent());
}
