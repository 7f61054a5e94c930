#include "core/IPDetector.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

using platform::RunLoop;

namespace {

InterfaceAddress v4(const std::string& name, const std::string& dotted)
{
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &address), 1) << dotted;
    return {name, AF_INET, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

InterfaceAddress v6(const std::string& name, const std::string& text)
{
    in6_addr address{};
    EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &address), 1) << text;
    return {name, AF_INET6, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
}

InterfaceAddress noAddress(const std::string& name) { return {name, 0, {}}; }

class IPDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        savedName = IPDetector::interfaceName();
        IPDetector::setInterfaceName("en0");
    }
    void TearDown() override
    {
        IPDetector::setInterfaceListReader({});
        IPDetector::setInterfaceName(savedName);
    }

    static void useList(std::optional<std::vector<InterfaceAddress>> list)
    {
        IPDetector::setInterfaceListReader([list] { return list; });
    }

    std::string savedName;
};

struct LookupCase {
    const char* what;
    std::optional<std::vector<InterfaceAddress>> list;
    const char* expected;
};

}  // namespace

TEST_F(IPDetectorTest, WalksTheWholeListForTheNamedInterface)
{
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
    useList(std::vector{v4("en0", "192.168.1.23"), v4("wlan0", "10.0.0.7")});
    IPDetector::setInterfaceName("wlan0");
    EXPECT_EQ(IPDetector::getIPAddress(), "10.0.0.7");
    IPDetector::setInterfaceName("eth9");
    EXPECT_EQ(IPDetector::getIPAddress(), "error");
}

TEST_F(IPDetectorTest, ReadsTheSystemListWhenNoReaderIsSet)
{
    // Every machine has a loopback interface; Linux names it "lo".
    IPDetector::setInterfaceName("lo");
    EXPECT_EQ(IPDetector::getIPAddress(), "127.0.0.1");
    IPDetector::setInterfaceName("no-such-interface");
    EXPECT_EQ(IPDetector::getIPAddress(), "error");
}

TEST_F(IPDetectorTest, LooksUpOffTheLoopAndAnswersOnItOnce)
{
    const auto loopThread = std::this_thread::get_id();
    std::atomic<bool> readOffTheLoop{false};
    IPDetector::setInterfaceListReader([&] {
        readOffTheLoop = std::this_thread::get_id() != loopThread;
        return std::optional(std::vector{v4("en0", "192.168.1.23")});
    });

    std::vector<std::string> answers;
    bool answeredOnTheLoop = false;
    IPDetector::getLANIPAddressWithCompletion([&](const std::string& address) {
        answers.push_back(address);
        answeredOnTheLoop = std::this_thread::get_id() == loopThread;
    });
    EXPECT_TRUE(answers.empty()) << "returns before the lookup answers";
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !answers.empty(); }));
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
    IPDetector::getLANIPAddressWithCompletion(nullptr);
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return read.load(); }));
    RunLoop::main().runPending();
}
