/*
 * Exercises the UdpSocketAirPlay singleton, which sends screen-cast requests and releases as
 * datagrams to a GatewayPeer on loopback. SetUp points CastPorts at the gateway, selects "en0" and
 * swaps IPDetector's interface-list reader for one returning a fixed list and counting its calls.
 * startClass sets the socket up and then asks for a cast. The first request waits for the address
 * lookup, and later ones reuse its answer at once. Because datagrams leave in order, a release
 * sent last serves as a marker for when all earlier ones have arrived. The last two tests check
 * ScreenCastVerification and CastRequest framing directly.
 */
#include "core/UdpSocketAirPlay.h"

#include "core/IPDetector.h"
#include "core/ScreenCastDatagram.h"
#include "core/ScreenCastVerification.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CastPorts.h"

#include "CastRequest.h"
#include "GatewayPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>

using platform::CastPorts;
using platform::RunLoop;
using schoolsim::CastRequest;
using schoolsim::GatewayPeer;

namespace {

// Packs the four address bytes, in network order, as the entry's raw address string.
InterfaceAddress airPlayV4(const std::string& name, const std::string& dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted.c_str(), &address);
    return {name, AF_INET, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

std::string tailBytes()
{
    const auto tail = ScreenCastVerification::current().tail;
    return std::string(tail.begin(), tail.end());
}

class UdpSocketAirPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        UdpSocketAirPlay::resetSharedInstance();
        std::string error;
        ASSERT_TRUE(gateway.start(&error)) << error;
        savedPorts = CastPorts::current();
        // The middle field is the listener's port, as ListenerTakesTheLocalCastPort sets it; the
        // first is where datagrams are sent.
        CastPorts::setCurrent({gateway.port(), 0, "127.0.0.1"});
        savedInterface = IPDetector::interfaceName();
        IPDetector::setInterfaceName("en0");
        putPhoneAt({airPlayV4("lo0", "127.0.0.1"), airPlayV4("en0", "192.168.1.23")});
    }

    void TearDown() override
    {
        UdpSocketAirPlay::resetSharedInstance();
        // Drops the fake reader and its captured list before the next test installs its own.
        IPDetector::setInterfaceListReader({});
        IPDetector::setInterfaceName(savedInterface);
        CastPorts::setCurrent(savedPorts);
    }

    void putPhoneAt(std::vector<InterfaceAddress> list)
    {
        // The list is captured by value, and the counter through a shared pointer, so both live as
        // long as IPDetector keeps the reader.
        IPDetector::setInterfaceListReader([list, lookups = lookups] {
            ++*lookups;
            return std::optional(list);
        });
    }

    static UdpSocketAirPlay& cast() { return UdpSocketAirPlay::sharedInstance(); }

    // What class start does with the lesson's gateway.
    static void startClass(const std::string& gateway)
    {
        cast().setupSocketWithIp(gateway);
        cast().sureSendMsgWithIp(gateway);
    }

    bool waitForDatagrams(size_t count)
    {
        // ">=" so an extra datagram that arrives early cannot make the wait miss its moment.
        return RunLoop::main().pumpUntil([&] { return gateway.datagramCount() >= count; });
    }

    // Datagrams leave one socket in order: once a release sent now has arrived, everything
    // sent before it has too. Those may still be on their way when it is sent, so no count taken
    // then tells when to stop waiting: the release arriving last does.
    std::vector<schoolsim::GatewayDatagram> datagramsBeforeARelease()
    {
        cast().stopScreen();
        auto releaseLast = [&] {
            auto all = gateway.datagrams();
            return !all.empty() && CastRequest::recognise(all.back().bytes).kind == CastRequest::Kind::Stop;
        };
        EXPECT_TRUE(RunLoop::main().pumpUntil(releaseLast)) << "the release did not arrive";
        auto all = gateway.datagrams();
        // Removes the release itself, leaving only what came before it.
        if (!all.empty()) all.pop_back();
        return all;
    }

    GatewayPeer gateway;
    CastPorts savedPorts;
    std::string savedInterface;
    std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0);
};

TEST_F(UdpSocketAirPlayTest, FirstClassStartSendsOneRequestOnceTheAddressIsKnown)
{
    startClass("127.0.0.1");
    EXPECT_EQ(cast().ipAddress(), "") << "the lookup has not answered yet";
    // tag() counts datagrams sent: 0 here, 2 after a request and a release.
    EXPECT_EQ(cast().tag(), 0) << "nothing goes out before the address is known";
    ASSERT_TRUE(waitForDatagrams(1));

    const auto datagrams = datagramsBeforeARelease();
    ASSERT_EQ(datagrams.size(), 1u);
    // The third header byte, 0x12 = 18, is the length of the bracketed address text; header 3 +
    // text 18 + tail 11 = 32.
    std::string expected = {0x61, 0x78, 0x12};
    expected += "IOS:[192.168.1.23]";
    expected += tailBytes();
    EXPECT_EQ(datagrams[0].bytes, expected);
    EXPECT_EQ(datagrams[0].bytes.size(), 32u);
    EXPECT_EQ(datagrams[0].host, "127.0.0.1");
    // The gateway records the sender's port, which must be the sending socket's and not the
    // listener's.
    EXPECT_EQ(datagrams[0].port, cast().udpSocket()->localPort()) << "sent from the sending socket";
    const auto request = CastRequest::recognise(datagrams[0].bytes);
    EXPECT_EQ(request.kind, CastRequest::Kind::Cast);
    EXPECT_EQ(request.phoneAddress, "192.168.1.23");
    EXPECT_EQ(cast().ipAddress(), "192.168.1.23");
}

TEST_F(UdpSocketAirPlayTest, ReleaseIsTheThirteenByteStopDatagram)
{
    startClass("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(1));
    cast().stopScreen();
    ASSERT_TRUE(waitForDatagrams(2));

    const std::string stop = gateway.datagrams()[1].bytes;
    const auto verification = ScreenCastVerification::current();
    // A release is "bx", the first 10 tail bytes and the stop byte: 2 + 10 + 1 = 13.
    const std::string expected = "bx" + tailBytes().substr(0, 10) + static_cast<char>(verification.stopByte);
    EXPECT_EQ(stop, expected);
    EXPECT_EQ(stop.size(), 13u);
    EXPECT_NE(stop.back(), tailBytes().back()) << "a release must not end like a request";
    EXPECT_EQ(cast().tag(), 2);
}

TEST_F(UdpSocketAirPlayTest, LaterStartsSendAtOnceWithTheFirstAddress)
{
    startClass("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(1));
    // A new network now would not be seen: the lookup is made once.
    putPhoneAt({airPlayV4("en0", "10.9.9.9")});

    // Set-up again with another gateway keeps the old one; the request that follows names the new.
    cast().setupSocketWithIp("localhost");
    // A second set-up leaves the gateway from the first.
    EXPECT_EQ(cast().networkIP(), "127.0.0.1");
    cast().sureSendMsgWithIp("localhost");
    EXPECT_EQ(cast().networkIP(), "localhost");
    EXPECT_EQ(cast().tag(), 2) << "sent at once";
    ASSERT_TRUE(waitForDatagrams(2));

    const auto datagrams = datagramsBeforeARelease();
    ASSERT_EQ(datagrams.size(), 2u);
    // Identical bytes, so the address is the first lookup's, not the new list's.
    EXPECT_EQ(datagrams[1].bytes, datagrams[0].bytes);
    EXPECT_EQ(CastRequest::recognise(datagrams[1].bytes).phoneAddress, "192.168.1.23");
    EXPECT_EQ(lookups->load(), 1) << "one lookup per process";
}

TEST_F(UdpSocketAirPlayTest, EachCastIsToldWhetherItsRequestWentOut)
{
    const struct {
        const char* what;
        std::vector<InterfaceAddress> list;
        // Space-separated kinds of the datagrams that reached the gateway.
        const char* datagrams;
    } cases[] = {
        {"an address for the phone", {airPlayV4("en0", "192.168.1.23")}, "cast cast"},
        // A request naming the phone "error" would reach nobody.
        {"no address for the phone", {airPlayV4("eth0", "10.0.0.7")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UdpSocketAirPlay::resetSharedInstance();
        gateway.clearRecords();
        putPhoneAt(c.list);
        // Sending succeeds exactly when the case expects datagrams.
        const bool expected = std::string(c.datagrams) != "";
        // The first waits for the lookup, the second is told at once.
        std::vector<bool> told;
        cast().setupSocketWithIp("127.0.0.1");
        cast().sureSendMsgWithIp("127.0.0.1", [&](bool sent) { told.push_back(sent); });
        EXPECT_TRUE(told.empty()) << "not before the lookup answers";
        // Waits until the lookup answers and the first cast has been told.
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !told.empty(); }));
        cast().sureSendMsgWithIp("127.0.0.1", [&](bool sent) { told.push_back(sent); });
        // Both calls report the same result, whether told after the lookup or at once.
        EXPECT_EQ(told, (std::vector<bool>{expected, expected}));

        std::string kinds;
        for (const auto& datagram : datagramsBeforeARelease())
            kinds += std::string(kinds.empty() ? "" : " ") +
                     (CastRequest::recognise(datagram.bytes).kind == CastRequest::Kind::Cast ? "cast" : "other");
        EXPECT_EQ(kinds, c.datagrams);
    }
}

TEST_F(UdpSocketAirPlayTest, AReleaseBeforeTheAddressIsKnownWithdrawsTheWaitingCast)
{
    bool told = false;
    cast().setupSocketWithIp("127.0.0.1");
    cast().sureSendMsgWithIp("127.0.0.1", [&](bool) { told = true; });
    // The release goes out at once, while the lookup is still running, so the gateway sees it
    // first.
    cast().stopScreen();
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return cast().ipAddress() == "192.168.1.23"; }));
    // A later cast goes out as usual, so everything before it has arrived once it has.
    cast().sureSendMsgWithIp("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(2));
    std::string kinds;
    for (const auto& datagram : gateway.datagrams())
        kinds += CastRequest::recognise(datagram.bytes).kind == CastRequest::Kind::Stop ? "stop " : "cast ";
    EXPECT_EQ(kinds, "stop cast ");
    // The withdrawn cast's callback is never called, not even with false.
    EXPECT_FALSE(told);
}

TEST_F(UdpSocketAirPlayTest, NothingGoesOutWithoutASocket)
{
    std::optional<bool> told;
    cast().sureSendMsgWithIp("127.0.0.1", [&](bool sent) { told = sent; });
    // Without set-up the callback runs synchronously with false.
    EXPECT_EQ(told, false);
}

TEST_F(UdpSocketAirPlayTest, NothingIsSentBeforeSetUp)
{
    cast().stopScreen();
    cast().sureSendMsgWithIp("127.0.0.1");
    // Even with no socket, the asked-for gateway is stored.
    EXPECT_EQ(cast().networkIP(), "127.0.0.1") << "the gateway is still remembered";
    cast().stopScreen();
    EXPECT_EQ(cast().tag(), 0);

    startClass("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(1));
    const auto datagrams = datagramsBeforeARelease();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(CastRequest::recognise(datagrams[0].bytes).kind, CastRequest::Kind::Cast);
}

TEST_F(UdpSocketAirPlayTest, ListenerTakesTheLocalCastPort)
{
    // The listener binds the number it is given, which this test finds free first; another
    // socket may take it in between, so a number found taken is chosen again.
    uint16_t freePort = 0;
    // Binding to port 0 and reading the chosen port finds a free one. The probe is closed at the
    // end of its block, so the port is free again before the class starts.
    for (int attempt = 0; attempt < 5; ++attempt) {
        {
            platform::UdpLink probe({});
            ASSERT_TRUE(probe.bind("127.0.0.1", 0));
            freePort = probe.localPort();
        }
        CastPorts::setCurrent({gateway.port(), freePort, "127.0.0.1"});
        startClass("127.0.0.1");
        ASSERT_NE(cast().myGcdUdpSocket(), nullptr);
        if (cast().myGcdUdpSocket()->localPort() == freePort) break;
        // Another socket took the port in between; a fresh singleton retries with a new number.
        UdpSocketAirPlay::resetSharedInstance();
    }
    EXPECT_EQ(cast().myGcdUdpSocket()->localPort(), freePort);
    EXPECT_NE(cast().udpSocket()->localPort(), freePort) << "requests leave from a port of their own";
}

TEST_F(UdpSocketAirPlayTest, ListenerPortTakenStillSendsRequests)
{
    // A second gateway holds the listener port, so the listener cannot bind it.
    GatewayPeer squatter;
    ASSERT_TRUE(squatter.start());
    CastPorts::setCurrent({gateway.port(), squatter.port(), "127.0.0.1"});
    startClass("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(1));
    EXPECT_EQ(CastRequest::recognise(gateway.datagrams()[0].bytes).kind, CastRequest::Kind::Cast);
}

TEST_F(UdpSocketAirPlayTest, ReceivedDatagramsAreOnlyLoggedByLengthAndSender)
{
    platform::setDebugLogEnabled(true);
    ::testing::internal::CaptureStderr();
    startClass("127.0.0.1");
    ASSERT_TRUE(waitForDatagrams(1));
    // Snapshot of the state a received datagram could change; only the tag may move, through the
    // release sent later.
    const auto before = std::make_tuple(cast().tag(), cast().ipAddress(), cast().networkIP());

    // 18 bytes sent to the sending socket, then a 13-byte release to the listener.
    ASSERT_TRUE(gateway.reply("IOS:[6.6.6.6] stop", "127.0.0.1", cast().udpSocket()->localPort()));
    ASSERT_TRUE(gateway.reply(ScreenCastDatagram::stop(), "127.0.0.1", cast().myGcdUdpSocket()->localPort()));
    // The result is kept and checked only after the capture ends, so a timeout cannot return with
    // stderr still captured and debug logging left on.
    const bool arrived = RunLoop::main().pumpUntil([] { return cast().receivedCount() == 2; });
    cast().stopScreen();
    ASSERT_TRUE(waitForDatagrams(2));
    const std::string log = ::testing::internal::GetCapturedStderr();
    platform::setDebugLogEnabled(false);

    ASSERT_TRUE(arrived);
    EXPECT_EQ(std::make_tuple(cast().tag() - 1, cast().ipAddress(), cast().networkIP()), before);
    EXPECT_EQ(gateway.datagramCount(), 2u) << "nothing answers what arrived";
    // The text sent from the gateway's port is logged with its length and sender only.
    EXPECT_NE(log.find("18 bytes from 127.0.0.1:" + std::to_string(gateway.port())), std::string::npos) << log;
    EXPECT_NE(log.find("13 bytes from 127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("6.6.6.6"), std::string::npos) << "contents are never logged";
    EXPECT_EQ(log.find(tailBytes().substr(0, 10)), std::string::npos) << "the verification bytes are never logged";
}

TEST(ScreenCastVerification, TheStopByteMustDifferFromTheTailsLastByte)
{
    const auto saved = ScreenCastVerification::current();
    // The defaults satisfy the rule that the stop byte differs from the tail's last byte.
    EXPECT_TRUE(saved.isValid()) << "the defaults";

    ScreenCastVerification clash = saved;
    clash.stopByte = clash.tail.back();
    // A rejected value leaves the current verification as it was.
    EXPECT_FALSE(ScreenCastVerification::setCurrent(clash));
    EXPECT_EQ(ScreenCastVerification::current().stopByte, saved.stopByte);

    // A school's own values reach both the client's datagrams and the gateway's check.
    ScreenCastVerification own;
    own.tail = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    own.stopByte = 12;
    ASSERT_TRUE(ScreenCastVerification::setCurrent(own));
    // The release ends with the first 10 of the 11 own tail bytes, then stop byte 12.
    EXPECT_EQ(ScreenCastDatagram::stop(), std::string("bx\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0c"));
    EXPECT_EQ(CastRequest::recognise(ScreenCastDatagram::request("1.2.3.4")).phoneAddress, "1.2.3.4");
    const std::string withOldTail = std::string("ax\x0dIOS:[1.2.3.4]", 16) + std::string(saved.tail.begin(), saved.tail.end());
    EXPECT_EQ(CastRequest::recognise(withOldTail).kind, CastRequest::Kind::Unknown);
    // Restores the defaults for the tests that follow.
    ASSERT_TRUE(ScreenCastVerification::setCurrent(saved));
}

TEST(CastRequest, TheGatewayTellsRequestsReleasesAndStrangers)
{
    const std::string request = ScreenCastDatagram::request("192.168.1.23");
    std::string wrongLength = request;
    // Claims 17 bytes of address text where there are 18.
    wrongLength[2] = 17;
    std::string wrongStop = ScreenCastDatagram::stop();
    // A release whose last byte matches the tail's last byte, which the validity rule forbids.
    wrongStop.back() = static_cast<char>(ScreenCastVerification::current().tail.back());
    const struct {
        const char* what;
        std::string bytes;
        CastRequest::Kind kind;
    } cases[] = {
        {"a request", request, CastRequest::Kind::Cast},
        {"a release", ScreenCastDatagram::stop(), CastRequest::Kind::Stop},
        {"a length byte that lies", wrongLength, CastRequest::Kind::Unknown},
        {"a release ending like a request", wrongStop, CastRequest::Kind::Unknown},
        {"a request cut short", request.substr(0, request.size() - 1), CastRequest::Kind::Unknown},
        {"plain text", "hello", CastRequest::Kind::Unknown},
        {"nothing", "", CastRequest::Kind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(CastRequest::recognise(c.bytes).kind, c.kind) << c.what;
}

}  // namespace
