/*
 * Tests UdpLink against a GatewayPeer on loopback, with UdpEventRecorder turning each delegate
 * call into an entry of one ordered trace. Sends are queued and reported per tag as sent or
 * not-sent in send order. Receiving needs bind and then beginReceiving, which bindAndReceive
 * performs on a system-chosen port. Real I/O advances only while pump spins the run loop, and
 * timeouts only when advance moves its clock.
 */
#include "platform/base/RunLoop.h"
#include "platform/net/CastPorts.h"
#include "platform/net/UdpLink.h"

#include "GatewayPeer.h"

#include "support/SocketsOfProcess.h"

#include <gtest/gtest.h>

#include <cfloat>

using platform::RunLoop;
using platform::UdpLink;
using platform::UdpLinkDelegate;
using schoolsim::GatewayDatagram;
using schoolsim::GatewayPeer;

namespace {

class UdpEventRecorder : public UdpLinkDelegate {
public:
    std::vector<std::string> events;
    std::vector<GatewayDatagram> received;

    // Keeps each datagram's bytes with its sender's host and port so tests can check where a reply
    // came from.
    void udpLinkDidReceive(UdpLink&, const std::string& bytes, const std::string& host, uint16_t port) override
    {
        events.push_back("received:" + bytes);
        received.push_back({bytes, host, port});
    }
    void udpLinkDidSend(UdpLink&, long tag) override { events.push_back("sent:" + std::to_string(tag)); }
    void udpLinkDidNotSend(UdpLink&, long tag, const std::string& error) override
    {
        // Appends ":no reason" only when the error is empty, so a plain "not-sent:N" means a
        // reason was given.
        events.push_back("not-sent:" + std::to_string(tag) + (error.empty() ? ":no reason" : ""));
    }
    void udpLinkDidClose(UdpLink&, const std::string& error) override
    {
        // An empty error means an orderly close; any text is recorded as closed:error.
        events.push_back(error.empty() ? "closed" : "closed:error");
    }

    std::string trace() const
    {
        std::string out;
        for (const auto& event : events) out += (out.empty() ? "" : " | ") + event;
        return out;
    }
};

class UdpLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        std::string error;
        ASSERT_TRUE(gateway.start(&error)) << error;
        // Built after the gateway has started; the link reports to the recorder.
        link = std::make_unique<UdpLink>(recorder);
    }

    void bindAndReceive()
    {
        std::string error;
        // Port 0 lets the system choose; localPort then reports the choice, hence the non-zero
        // check.
        ASSERT_TRUE(link->bind("127.0.0.1", 0, &error)) << error;
        ASSERT_TRUE(link->beginReceiving(&error)) << error;
        ASSERT_NE(link->localPort(), 0);
    }

    static bool pump(const std::function<bool()>& condition) { return RunLoop::main().pumpUntil(condition); }

    GatewayPeer gateway;
    std::shared_ptr<UdpEventRecorder> recorder = std::make_shared<UdpEventRecorder>();
    std::unique_ptr<UdpLink> link;
};

// The cast's socket goes to no program the client starts.
TEST_F(UdpLinkTest, TheSocketIsClosedOnExec)
{
    bindAndReceive();
    // Finds this process's sockets on the link's port; exactly one is expected.
    const std::vector<int> ours = socketsOnPort(link->localPort(), false);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_TRUE(closesOnExec(ours[0]));
}

TEST_F(UdpLinkTest, SendsToThePeerAndReceivesItsReply)
{
    bindAndReceive();
    // The explicit length 14 keeps the embedded NUL and the 0xff byte, checking the datagram
    // travels byte for byte.
    const std::string request("ax\x09IOS:[1.2]\0\xff", 14);
    link->send(request, "127.0.0.1", gateway.port(), -1, 5);
    // Waits both for the sent:5 report and for the gateway's receipt.
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 1 && gateway.datagramCount() == 1; }));
    GatewayDatagram got = gateway.datagrams().front();
    EXPECT_EQ(got.bytes, request);
    EXPECT_EQ(got.host, "127.0.0.1");
    // The gateway sees the link's bound port as the source, so its reply can be addressed back
    // there.
    EXPECT_EQ(got.port, link->localPort());

    ASSERT_TRUE(gateway.reply("pong", got.host, got.port));
    ASSERT_TRUE(pump([&] { return recorder->received.size() == 1; }));
    EXPECT_EQ(recorder->trace(), "sent:5 | received:pong");
    EXPECT_EQ(recorder->received[0].host, "127.0.0.1");
    // The reply's source is the gateway's own port.
    EXPECT_EQ(recorder->received[0].port, gateway.port());
}

TEST_F(UdpLinkTest, DatagramsLeaveInOrderAndAFailedOneDoesNotStopTheRest)
{
    // Sending needs no bind: the system picks a port.
    link->send("one", "127.0.0.1", gateway.port(), FLT_MAX, 1);
    link->send(std::string(70000, 'x'), "127.0.0.1", gateway.port(), -1, 2);   // too big for UDP
    link->send("three", "127.0.0.1", gateway.port(), 10.0, 3);
    // Three reports but only two datagrams at the gateway: the oversized one fails alone and tag
    // order is kept.
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 3 && gateway.datagramCount() == 2; }));
    EXPECT_EQ(recorder->trace(), "sent:1 | not-sent:2 | sent:3");
    EXPECT_EQ(gateway.datagrams()[0].bytes, "one");
    EXPECT_EQ(gateway.datagrams()[1].bytes, "three");
}

TEST_F(UdpLinkTest, SetUpStepsReportTheirFailures)
{
    std::string error;
    // Before any bind, beginReceiving fails and fills the error text.
    EXPECT_FALSE(link->beginReceiving(&error));
    EXPECT_FALSE(error.empty()) << "receiving needs a bound socket";

    error.clear();
    // An unparsable address fails bind.
    EXPECT_FALSE(link->bind("not an address", 0, &error));
    EXPECT_FALSE(error.empty());

    error.clear();
    // The gateway already holds this port, so binding it fails.
    EXPECT_FALSE(link->bind("127.0.0.1", gateway.port(), &error)) << "the port is taken";
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(link->bind("127.0.0.1", 0, &error)) << error;
    error.clear();
    // A second bind on a bound link fails.
    EXPECT_FALSE(link->bind("127.0.0.1", 0, &error));
    EXPECT_FALSE(error.empty()) << "bound once only";

    EXPECT_TRUE(link->enableBroadcast(true, &error)) << error;
    error.clear();
    EXPECT_FALSE(link->joinMulticastGroup("10.0.0.1", &error));
    EXPECT_FALSE(error.empty()) << "not a multicast group";
    EXPECT_TRUE(link->joinMulticastGroup("224.0.0.2", &error)) << "joined on loopback: " << error;
    EXPECT_TRUE(link->beginReceiving(&error)) << error;
    // None of these setup steps calls the delegate.
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(UdpLinkTest, CloseReportsUnsentDatagramsThenClosedBeforeReturning)
{
    bindAndReceive();
    link->send("a", "127.0.0.1", gateway.port(), -1, 1);
    link->send("b", "127.0.0.1", gateway.port(), -1, 2);
    // No pump has run, so both datagrams are still queued when close runs; each is reported
    // not-sent in send order, then closed.
    link->close();
    EXPECT_EQ(recorder->trace(), "not-sent:1 | not-sent:2 | closed");
    EXPECT_TRUE(link->isClosed());
    // Running pending loop work shows no event was left queued to arrive later.
    RunLoop::main().runPending();
    EXPECT_EQ(recorder->events.size(), 3u) << "nothing arrives after the close";

    std::string error;
    // A closed link accepts a new bind, so close resets the link for reuse.
    EXPECT_TRUE(link->bind("127.0.0.1", 0, &error)) << "a closed link can be bound again: " << error;
}

TEST_F(UdpLinkTest, SendTimeOutRunsOnTheLoopClockAndNeverFiresAfterSuccess)
{
    // 2-second timeout; sent:1 comes first, and advancing 5 s on the loop clock afterwards adds no
    // late not-sent.
    link->send("one", "127.0.0.1", gateway.port(), 2.0, 1);
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 1; }));
    RunLoop::main().advance(platform::seconds(5));
    EXPECT_EQ(recorder->trace(), "sent:1");
}

TEST(CastPorts, DefaultToTheGatewayAndLocalCastPorts)
{
    platform::CastPorts defaults;
    EXPECT_EQ(defaults.gatewayPort, 9999);
    EXPECT_EQ(defaults.localPort, 9998);
}

}  // namespace
