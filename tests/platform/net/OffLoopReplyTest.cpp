// Large JSON replies are built into values off the run loop: the loop keeps turning while a
// megabyte of deep arrays is parsed, the owner still hears once with the same value, and an
// owner gone meanwhile hears nothing. Small replies keep the path they always had.
#include "SimHttpFixture.h"

#include "core/ReplyHandler.h"
#include "platform/net/JsonWebClient.h"
#include "platform/net/OffLoopJson.h"

using platform::FormRequest;
using platform::JsonWebClient;
using platform::OffLoopJson;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

const char* kPath = "app/course/get_course_note.action";
constexpr int kRows = 1000;
constexpr int kDepth = 100;

// Row i: `kDepth` arrays, one inside the other, around a text naming the row and padded to a
// kilobyte; about 1.2 MB and 100,000 values in all.
std::string deepRowsReply()
{
    std::string body = R"({"STATUS":0,"result":[)";
    for (int row = 0; row < kRows; ++row) {
        if (row) body += ',';
        body += std::string(kDepth, '[') + "\"row " + std::to_string(row) + std::string(1000, '.') + "\"" +
                std::string(kDepth, ']');
    }
    return body + "]}";
}

// The text at the bottom of one row of that reply.
std::string textOfRow(const Value& result, int row)
{
    Value at = result[static_cast<size_t>(row)];
    for (int level = 0; level < kDepth; ++level) at = at[size_t{0}];
    return at.toText().substr(0, at.toText().find('.'));
}

// Runs a task posted now: the loop is not held.
bool loopTurns()
{
    bool ran = false;
    platform::RunLoop::main().post([&ran] { ran = true; });
    return platform::RunLoop::main().pumpUntil([&ran] { return ran; });
}

}  // namespace

class OffLoopReplyTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        ASSERT_GT(deepRowsReply().size(), OffLoopJson::kThresholdBytes);
        http().script(kPath, SimScript::replyWith(SimReply::json(deepRowsReply())).always());
    }
    void TearDown() override
    {
        OffLoopJson::holdForTest(false);
        pumpUntil([] { return OffLoopJson::underWay() == 0; });
        SimHttpTest::TearDown();
    }
};

TEST_F(OffLoopReplyTest, ALargeFormReplyIsParsedOffTheLoopAndReadOnceWithItsValue)
{
    OffLoopJson::holdForTest(true);
    RecordingOwner owner;
    int calls = 0;
    owner.calls = &calls;
    auto request = FormRequest::post(&owner, url(kPath));
    request->send();
    ASSERT_TRUE(pumpUntil([&] { return OffLoopJson::underWay() > 0 || owner.finished; }));
    // The reply is in and waits on a worker; the loop runs on meanwhile and nobody was told.
    EXPECT_FALSE(owner.finished);
    EXPECT_EQ(OffLoopJson::underWay(), 1u);
    EXPECT_TRUE(loopTurns());
    EXPECT_FALSE(owner.finished);

    OffLoopJson::holdForTest(false);
    ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
    EXPECT_TRUE(loopTurns());
    EXPECT_EQ(owner.trace, "started,succeeded");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(request->responseText(), deepRowsReply());
    ASSERT_NE(request->parsedResponse(), nullptr);

    ReplyHandler::Reply reply = ReplyHandler::read(*request);
    ASSERT_TRUE(reply.succeeded());
    ASSERT_EQ(reply.envelope.result().count(), static_cast<size_t>(kRows));
    EXPECT_EQ(textOfRow(reply.envelope.result(), 0), "row 0");
    EXPECT_EQ(textOfRow(reply.envelope.result(), kRows - 1), "row 999");
}

TEST_F(OffLoopReplyTest, AnOwnerGoneWhileItsReplyIsParsedIsNeverCalled)
{
    OffLoopJson::holdForTest(true);
    int calls = 0;
    auto owner = std::make_unique<RecordingOwner>();
    owner->calls = &calls;
    auto request = FormRequest::post(owner.get(), url(kPath));
    request->send();
    ASSERT_TRUE(pumpUntil([&] { return OffLoopJson::underWay() > 0 || owner->finished; }));
    ASSERT_FALSE(owner->finished);
    int callsBefore = calls;   // "started" may have been heard already
    owner.reset();

    OffLoopJson::holdForTest(false);
    ASSERT_TRUE(pumpUntil([] { return OffLoopJson::underWay() == 0; }));
    EXPECT_TRUE(loopTurns());
    EXPECT_EQ(calls, callsBefore);
    EXPECT_TRUE(request->cancelled());
}

TEST_F(OffLoopReplyTest, ALargeJsonClientReplyIsParsedOffTheLoopAndStillReachesAScreenGone)
{
    OffLoopJson::holdForTest(true);
    auto screen = std::make_shared<int>(0);
    std::weak_ptr<int> screenLeft = screen;
    int replies = 0;
    bool screenHeldAtReply = false;
    Value reply;
    std::string error;
    JsonWebClient client;
    client.post(
        screen, url(kPath), Value::dict(),
        [&](const Value& got) {
            ++replies;
            screenHeldAtReply = !screenLeft.expired();
            reply = got;
        },
        [&error](const std::string& why) { error = why; });
    screen.reset();   // the screen closes; the callback keeps it until it has run

    ASSERT_TRUE(pumpUntil([&] { return OffLoopJson::underWay() > 0 || replies > 0 || !error.empty(); }));
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(OffLoopJson::underWay(), 1u);
    EXPECT_TRUE(loopTurns());
    EXPECT_EQ(replies, 0);

    OffLoopJson::holdForTest(false);
    ASSERT_TRUE(pumpUntil([&] { return replies > 0 || !error.empty(); }));
    EXPECT_TRUE(loopTurns());
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(screenHeldAtReply);
    EXPECT_TRUE(screenLeft.expired());
    EXPECT_EQ(reply["STATUS"].toText(), "0");
    ASSERT_EQ(reply["result"].count(), static_cast<size_t>(kRows));
    EXPECT_EQ(textOfRow(reply["result"], kRows - 1), "row 999");
}

// A reply below the threshold is parsed where it always was, in the owner's handler on the
// loop: held workers change nothing about it.
TEST_F(OffLoopReplyTest, ASmallReplyKeepsItsPathOnTheLoop)
{
    http().script(kPath, SimScript::replyWith(SimReply::json(R"({"STATUS":0,"result":[1,2]})")).always());
    OffLoopJson::holdForTest(true);
    RecordingOwner owner;
    auto request = FormRequest::post(&owner, url(kPath));
    request->send();
    ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
    EXPECT_EQ(owner.trace, "started,succeeded");
    EXPECT_EQ(request->parsedResponse(), nullptr);
    EXPECT_EQ(ReplyHandler::read(*request).envelope.result().count(), 2u);
}
