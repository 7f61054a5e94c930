/*
 * Tests IPDetector's lookup of an IPv4 address for a configured interface name. Interface lists
 * and route tables come through replaceable reader functions, so each case controls what the
 * lookup sees. The fixture sets the name to "en0" before each test and clears both readers after
 * it, so a test that sets no reader reads the machine's own list. Route-table text is built line
 * by line and is also checked directly through defaultRouteInterface. The asynchronous tests pump
 * the main run loop until the completion has run, and they check which thread the reader and the
 * completion ran on.
 */
#include "core/IPDetector.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

using platform::RunLoop;

namespace {

// Packs the four bytes of a parsed IPv4 address into the string field, in the form the readers
// return; a literal that inet_pton rejects fails the current test, and the message names that
// literal.
InterfaceAddress v4(const std::string& name, const std::string& dotted)
{
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &address), 1) << dotted;
    return {name, AF_INET, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

// Same as v4, but with the sixteen bytes of an IPv6 address, which the lookup must step over.
InterfaceAddress v6(const std::string& name, const std::string& text)
{
    in6_addr address{};
    EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &address), 1) << text;
    return {name, AF_INET6, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

// An entry with family 0 and no bytes, like an interface that carries no address.
InterfaceAddress noAddress(const std::string& name) { return {name, 0, {}}; }

class IPDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the main run loop for each test and saves the current name so TearDown can put it
        // back.
        RunLoop::main().reset(true);
        savedName = IPDetector::interfaceName();
        IPDetector::setInterfaceName("en0");
    }
    void TearDown() override
    {
        // Empty readers bring back reading from the system, which
        // ReadsTheSystemListWhenNoReaderIsSet relies on.
        IPDetector::setInterfaceListReader({});
        IPDetector::setRouteTableReader({});
        IPDetector::setInterfaceName(savedName);
    }

    static void useList(std::optional<std::vector<InterfaceAddress>> list)
    {
        // The lambda holds its own copy of the list, so the caller's vector may go out of scope;
        // nullopt makes the reader report a list it could not read.
        IPDetector::setInterfaceListReader([list] { return list; });
    }

    std::string savedName;
};

struct LookupCase {
    const char* what;
    std::optional<std::vector<InterfaceAddress>> list;
    const char* expected;
};

TEST_F(IPDetectorTest, WalksTheWholeListForTheNamedInterface)
{
    // Each case runs against the name en0 set in SetUp. Only an exact name match with family
    // AF_INET counts, and the last such entry wins. Any failure, including an unreadable list,
    // gives the string "error".
    const LookupCase cases[] = {
        {"Wi-Fi with one address", std::vector{v4("lo0", "127.0.0.1"), v4("en0", "192.168.1.23")}, "192.168.1.23"},
        {"IPv6 entries around the IPv4 one",
         std::vector{v6("en0", "fe80::1"), v4("en0", "192.168.1.23"), v6("en0", "2001:db8::5")}, "192.168.1.23"},
        {"the last IPv4 entry wins",
         std::vector{v4("en0", "10.1.1.1"), v4("pdp_ip0", "100.64.0.9"), v4("en0", "192.168.1.23")}, "192.168.1.23"},
        {"entries without an address are skipped", std::vector{v4("en0", "192.168.1.23"), noAddress("en0")},
         "192.168.1.23"},
        {"only a cellular connection", std::vector{v4("pdp_ip0", "100.64.0.9"), v6("en0", "fe80::1")}, "error"},
        {"a name that only starts alike", std::vector{v4("en01", "10.0.0.7"), v4("utun0", "10.8.0.2")}, "error"},
        {"no interfaces at all", std::vector<InterfaceAddress>{}, "error"},
        {"an unreadable list", std::nullopt, "error"},
    };
    for (const auto& c : cases) {
        useList(c.list);
        EXPECT_EQ(IPDetector::getIPAddress(), c.expected) << c.what;
    }
}

TEST_F(IPDetectorTest, TheInterfaceNameIsASetting)
{
    // Both names are present, so the answer changes only with the setting; eth9 matches nothing.
    useList(std::vector{v4("en0", "192.168.1.23"), v4("wlan0", "10.0.0.7")});
    IPDetector::setInterfaceName("wlan0");
    EXPECT_EQ(IPDetector::getIPAddress(), "10.0.0.7");
    IPDetector::setInterfaceName("eth9");
    EXPECT_EQ(IPDetector::getIPAddress(), "error");
}

constexpr const char* kRouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One line of the route table; addresses, flags and mask in the kernel's hexadecimal.
std::string route(const std::string& name, const char* destination, const char* flags, int metric, const char* mask)
{
    // The gateway column is fixed, and refcount, use, MTU, window and IRTT are zero. That leaves
    // name, destination, flags, metric and mask as the fields a case varies.
    return name + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) + "\t" + mask +
           "\t0\t0\t0\n";
}

TEST_F(IPDetectorTest, WithNoInterfaceSetEn0ElseTheDefaultRoutesInterface)
{
    // Two wlp2s0 routes: a subnet route, and one whose destination and mask are zero, which is the
    // default route the no-en0 cases fall back to.
    const std::string viaWifi = std::string(kRouteHeader) + route("wlp2s0", "0001A8C0", "0001", 600, "00FFFFFF") +
                                route("wlp2s0", "00000000", "0003", 600, "00000000");
    const struct {
        const char* what;
        std::vector<InterfaceAddress> list;
        std::optional<std::string> routes;
        const char* expected;
    } cases[] = {
        {"en0 is there", {v4("wlp2s0", "10.0.0.7"), v4("en0", "192.168.1.23")}, viaWifi, "192.168.1.23"},
        {"en0 is there without IPv4", {v4("wlp2s0", "10.0.0.7"), v6("en0", "fe80::1")}, viaWifi, "error"},
        {"no en0: the default route's", {v4("lo", "127.0.0.1"), v4("wlp2s0", "10.0.0.7"), v4("eth0", "10.1.0.2")},
         viaWifi, "10.0.0.7"},
        {"no en0, no route table", {v4("wlp2s0", "10.0.0.7")}, std::nullopt, "error"},
        {"no en0, no default route", {v4("wlp2s0", "10.0.0.7")},
         std::string(kRouteHeader) + route("wlp2s0", "0001A8C0", "0001", 600, "00FFFFFF"), "error"},
        {"the default route's interface has no IPv4", {v4("wlp2s0", "10.0.0.7"), v6("wg0", "fd00::2")},
         std::string(kRouteHeader) + route("wg0", "00000000", "0001", 50, "00000000"), "error"},
    };
    // An empty name selects the fallback: en0 when the list has it, otherwise the interface of the
    // default route. The second case shows that an en0 without IPv4 gives "error" rather than
    // falling back.
    IPDetector::setInterfaceName("");
    for (const auto& c : cases) {
        useList(c.list);
        // Capturing the case's routes by copy gives each reader its own table; nullopt makes the
        // reader report a table it could not read.
        IPDetector::setRouteTableReader([routes = c.routes] { return routes; });
        EXPECT_EQ(IPDetector::getIPAddress(), c.expected) << c.what;
    }
}

TEST_F(IPDetectorTest, TheDefaultRouteIsTheLowestMetricUpRouteToEverywhere)
{
    const struct {
        const char* what;
        std::string table;
        const char* expected;
    } cases[] = {
        {"lowest metric wins", route("wlp2s0", "00000000", "0003", 600, "00000000") + route("eth0", "00000000", "0003", 100, "00000000"),
         "eth0"},
        {"a tie keeps the first", route("wlan0", "00000000", "0003", 100, "00000000") + route("eth0", "00000000", "0003", 100, "00000000"),
         "wlan0"},
        {"a route that is down", route("eth0", "00000000", "0002", 100, "00000000") + route("wlan0", "00000000", "0003", 600, "00000000"),
         "wlan0"},
        {"a subnet route is no default", route("eth0", "0000A8C0", "0001", 0, "0000FFFF"), ""},
        {"a host route to 0.0.0.0 with a mask", route("eth0", "00000000", "0005", 0, "FFFFFFFF"), ""},
        {"lines cut short or not hexadecimal", "eth0\t00000000\t0\n" + route("eth1", "zz000000", "0003", 0, "00000000"), ""},
        {"only the header", "", ""},
    };
    // Each table is appended to the header, so the parser must skip the header; an empty result
    // means no line qualified. In the first case eth0's metric 100 beats wlp2s0's 600, even though
    // eth0 comes second. Flags 0002 lack the low bit that 0003 carries, so that route is passed
    // over as down.
    for (const auto& c : cases) EXPECT_EQ(IPDetector::defaultRouteInterface(kRouteHeader + c.table), c.expected) << c.what;
    // Text with neither a header nor lines also yields no interface.
    EXPECT_EQ(IPDetector::defaultRouteInterface(""), "");
}

TEST_F(IPDetectorTest, ReadsTheSystemListWhenNoReaderIsSet)
{
    // Every machine has a loopback interface; Linux names it "lo".
    IPDetector::setInterfaceName("lo");
    // Reading the real list, the loopback interface lo is expected to carry 127.0.0.1.
    EXPECT_EQ(IPDetector::getIPAddress(), "127.0.0.1");
    IPDetector::setInterfaceName("no-such-interface");
    EXPECT_EQ(IPDetector::getIPAddress(), "error");
}

TEST_F(IPDetectorTest, LooksUpOffTheLoopAndAnswersOnItOnce)
{
    const auto loopThread = std::this_thread::get_id();
    // Atomic because the reader writes it on the lookup's thread and the test thread reads it
    // afterwards.
    std::atomic<bool> readOffTheLoop{false};
    IPDetector::setInterfaceListReader([&] {
        readOffTheLoop = std::this_thread::get_id() != loopThread;
        return std::optional(std::vector{v4("en0", "192.168.1.23")});
    });

    std::vector<std::string> answers;
    // A plain bool is enough here: the completion is expected on the loop thread, which is this
    // test's own thread.
    bool answeredOnTheLoop = false;
    IPDetector::getLANIPAddressWithCompletion([&](const std::string& address) {
        answers.push_back(address);
        answeredOnTheLoop = std::this_thread::get_id() == loopThread;
    });
    // getLANIPAddressWithCompletion must return before answering, so the completion has not run
    // yet.
    EXPECT_TRUE(answers.empty()) << "returns before the lookup answers";
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !answers.empty(); }));
    // Runs anything still queued after the first answer, so a second answer would appear in the
    // vector checked below.
    RunLoop::main().runPending();
    EXPECT_EQ(answers, std::vector<std::string>{"192.168.1.23"});
    EXPECT_TRUE(readOffTheLoop);
    EXPECT_TRUE(answeredOnTheLoop);
}

TEST_F(IPDetectorTest, AnswersErrorWhenTheInterfaceIsMissing)
{
    useList(std::vector{v4("eth0", "10.0.0.7")});
    std::string answer;
    IPDetector::getLANIPAddressWithCompletion([&](const std::string& address) { answer = address; });
    // ASSERT_TRUE stops the test if pumping ends without an answer; "error" is non-empty, so the
    // wait ends once it arrives.
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "error");
}

TEST_F(IPDetectorTest, AMissingCompletionIsSkipped)
{
    std::atomic<bool> read{false};
    IPDetector::setInterfaceListReader([&] {
        read = true;
        return std::optional(std::vector<InterfaceAddress>{});
    });
    // A null completion must not be called; the test only waits for the lookup to run and then
    // drains the loop, and passes if nothing fails.
    IPDetector::getLANIPAddressWithCompletion(nullptr);
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return read.load(); }));
    RunLoop::main().runPending();
}

}  // namespace
