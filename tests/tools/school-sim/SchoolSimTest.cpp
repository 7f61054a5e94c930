/*
 * Tests the school simulator from outside, over real traffic: each test resets the main run loop,
 * starts a SchoolSim and talks to it with FormRequest posts and gets, raw sockets, or asio TCP and
 * UDP sockets. Replies are scripted through sim.http() after start() and before the request goes
 * out. Asynchronous requests report to a DoneOwner, and the test pumps the main loop until that
 * owner is finished. Logging tests read the JSON-lines log with readLines only after stop(); the
 * stopping tests instead time how long stop() takes against hangGuard().
 */
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/net/FormRequest.h"

#include "ClassroomPeer.h"
#include "GatewayPeer.h"
#include "support/HangGuard.h"

#include <arpa/inet.h>
#include <asio.hpp>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using platform::FormRequest;
using platform::Value;

namespace {

// Request owner that latches the end of one request, so a test can pump the run loop until
// finished is set and then check succeeded.
class DoneOwner : public platform::RequestOwner {
public:
    void handleRequest(FormRequest& request) override
    {
        // The owner can be called while the request is still going; only a failed or succeeded
        // state counts, so pumpUntil does not stop early and succeeded is read at the end.
        if (request.failed() || request.succeeded()) {
            finished = true;
            succeeded = request.succeeded();
        }
    }
    bool finished = false;
    bool succeeded = false;
};

// Returns each line of the file without its newline; a file that does not exist gives an empty
// vector, which the callers' size asserts report.
std::vector<std::string> readLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(SchoolSim, WritesOneJsonLinePerRequest)
{
    platform::RunLoop::main().reset(true);
    // The process id in the name keeps test processes running at the same time from writing to one
    // log.
    auto logPath = std::filesystem::temp_directory_path() / ("sim-log-" + std::to_string(::getpid()) + ".jsonl");
    schoolsim::SchoolSimOptions options;
    options.requestLogPath = logPath.string();
    schoolsim::SchoolSim sim(options);
    ASSERT_TRUE(sim.start());

    DoneOwner owner;
    auto request = FormRequest::post(&owner, sim.baseUrl() + "app/common/upload_pic.action");
    // The non-ASCII field checks that values are logged intact; Value(1) is logged as the text
    // "1", and setFile("12345") sends a 5-byte part, logged with size 5 under the name and
    // fileName "file".
    request->addField("bisType", Value(1)).addField("id", Value("中")).setFile("12345").setHeader("sessionId", "S");
    request->send();
    // The log is read only after the request has finished and the sim has stopped, so its one line
    // covers the whole request.
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return owner.finished; }));
    sim.stop();

    auto lines = readLines(logPath);
    std::filesystem::remove(logPath);
    ASSERT_EQ(lines.size(), 1u);
    Value line = platform::JsonCodec::parse(lines[0]);
    // The time key must come first in the logged object, so key order is kept as written.
    EXPECT_EQ(line.keys()[0], "time");
    EXPECT_EQ(line["kind"].toText(), "http");
    EXPECT_EQ(line["method"].toText(), "POST");
    EXPECT_EQ(line["path"].toText(), "app/common/upload_pic.action");
    // Fields are logged as an array of name/value pairs in the order they were added, not as an
    // object.
    EXPECT_EQ(line["fields"], platform::JsonCodec::parse(R"([["bisType","1"],["id","中"]])"));
    EXPECT_EQ(line["headers"]["sessionId"].toText(), "S");
    EXPECT_EQ(line["files"], platform::JsonCodec::parse(R"([{"name":"file","fileName":"file","size":5}])"));
}

TEST(SchoolSim, StoppingEndsStalledRequestsAtOnce)
{
    platform::RunLoop::main().reset(true);
    schoolsim::SchoolSim sim;
    ASSERT_TRUE(sim.start());
    // A stalled script that always applies holds every request to this path without ever replying.
    sim.http().script("app/slow.action", schoolsim::SimScript::stalled().always());
    DoneOwner owner;
    FormRequest::post(&owner, sim.baseUrl() + "app/slow.action")->send();
    ASSERT_TRUE(sim.http().waitForRequests(1));
    // Waiting for the stall to be counted, and not just for the request to arrive, makes sure
    // stop() meets a held request instead of racing ahead of the stall.
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return sim.http().stalledCount() == 1; }));

    // Stopping does not wait for the stall's release (which never comes): a guard against
    // that hang only, long enough for a machine under heavy load.
    auto before = std::chrono::steady_clock::now();
    sim.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, hangGuard());
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return owner.finished; }));
    // Once stop() ends the held request, its client sees a failure, not an empty success.
    EXPECT_FALSE(owner.succeeded);
}

// A loopback connection to the port that reads nothing (it holds one byte at most).
int connectSilentPeer(int port)
{
    // Returns a connected socket descriptor or -1; the caller owns it and must close it.
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (peer < 0) return -1;
    // The kernel may round this request up to its own minimum; the return value of setsockopt is
    // not checked, since a larger buffer only delays the blocking.
    int smallest = 1;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect the socket is closed before -1 is returned, so nothing leaks.
    if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(peer);
        return -1;
    }
    return peer;
}

// Peers the server waits on past what a stop may take (a client's connection it no longer
// attends to): one that asked for a long reply and reads none of it, so the reply is blocked
// mid-write, and one that sent half a request. Stopping ends their connections instead of
// waiting out the slow-peer limit.
TEST(SchoolSim, StoppingEndsConnectionsBlockedOnAPeerThatDoesNotGoOn)
{
    // sent is written in one send call; replyBegun picks how the test knows the server has reached
    // its blocked state.
    struct Case {
        const char* name;
        std::string sent;
        bool replyBegun;
    };
    // The first case is a complete request, ending in the blank line; the second stops in the
    // middle of a header, so the server is left waiting for the rest.
    for (const Case& c : std::vector<Case>{{"a reply it does not read", "GET /files/endless.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true},
                                           {"half a request", "GET /files/endless.bin HTTP/1.1\r\nHo", false}}) {
        SCOPED_TRACE(c.name);
        platform::RunLoop::main().reset(true);
        schoolsim::SchoolSim sim;
        ASSERT_TRUE(sim.start());
        // An endless reply never finishes, so the server keeps writing until the silent peer's
        // small buffer fills and the write blocks.
        sim.http().script("files/endless.bin",
                          schoolsim::SimScript::endless(schoolsim::SimReply::text("", "application/octet-stream")));
        const int peer = connectSilentPeer(sim.http().port());
        ASSERT_GE(peer, 0);
        // The whole request must go out in one call; a short send would make the case something
        // else.
        ASSERT_EQ(::send(peer, c.sent.data(), c.sent.size(), 0), static_cast<ssize_t>(c.sent.size()));
        ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] {
            int queued = 0;
            // With a reply under way, FIONREAD above zero shows reply bytes have reached the peer;
            // a half request gets no reply, so the test waits for the server to count the
            // connection instead.
            if (c.replyBegun) return ::ioctl(peer, FIONREAD, &queued) == 0 && queued > 0;
            return sim.http().connectionCount() == 1;
        }));

        auto before = std::chrono::steady_clock::now();
        // The peer is still open and unread here, so stop() must end the connection itself; the
        // peer is closed only after the timing.
        sim.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, hangGuard());
        ::close(peer);
    }
}

TEST(SchoolSim, OneShotScriptsComeBeforeStandingOnesThenTheDataFolder)
{
    platform::RunLoop::main().reset(true);
    schoolsim::SchoolSim sim;
    ASSERT_TRUE(sim.start());
    using schoolsim::SimReply;
    using schoolsim::SimScript;
    const std::string path = "app/common/school_list.action";
    // Fetches the path n times in a row and keeps at most 12 characters of each reply: {"once":1}
    // is 10 long and {"always":1} exactly 12, so both compare whole.
    auto texts = [&](int n) {
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) {
            auto reply = FormRequest::blockingGet(sim.baseUrl() + path);
            got.push_back(reply.data.substr(0, 12));
        }
        return got;
    };
    sim.http().script(path, SimScript::replyWith(SimReply::json(R"({"once":1})")));
    sim.http().script(path, SimScript::replyWith(SimReply::json(R"({"always":1})")).always());
    // The one-shot script answers first even though the standing one was added after it; once it
    // is used up, the standing one answers every later request.
    EXPECT_EQ(texts(3), (std::vector<std::string>{R"({"once":1})", R"({"always":1})", R"({"always":1})"}));
    sim.http().clearScripts();
    // With no scripts left, the path falls through to the data folder, whose school list holds
    // schoolServiceURL.
    EXPECT_NE(FormRequest::blockingGet(sim.baseUrl() + path).data.find("schoolServiceURL"), std::string::npos);
}

TEST(SchoolSim, DelayedReplyComesAfterItsDelay)
{
    platform::RunLoop::main().reset(true);
    schoolsim::SchoolSim sim;
    ASSERT_TRUE(sim.start());
    sim.http().script("app/d.action", schoolsim::SimScript::replyWith(schoolsim::SimReply::json(R"({"STATUS":0})"))
                                          .after(std::chrono::milliseconds(1000)));
    DoneOwner owner;
    FormRequest::post(&owner, sim.baseUrl() + "app/d.action")->send();
    auto& loop = platform::RunLoop::main();
    // The server counting the request shows the delay has begun on its side.
    ASSERT_TRUE(loop.pumpUntil([&] { return sim.http().requestCount() == 1; }));
    // The condition is never true, so this only runs the loop for 100 ms, well short of the 1000
    // ms delay, to show that no early reply arrives.
    loop.pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(owner.finished);
    ASSERT_TRUE(loop.pumpUntil([&] { return owner.finished; }));
    EXPECT_TRUE(owner.succeeded);
}

TEST(SchoolSim, ClassroomMessagesAndDatagramsGoToTheSameLog)
{
    platform::RunLoop::main().reset(true);
    auto logPath = std::filesystem::temp_directory_path() / ("sim-peers-" + std::to_string(::getpid()) + ".jsonl");
    schoolsim::SchoolSimOptions options;
    options.requestLogPath = logPath.string();
    // Port 0 makes each peer bind a free port, read back through port().
    options.classroomPort = 0;
    options.gatewayPort = 0;
    schoolsim::SchoolSim sim(options);
    ASSERT_TRUE(sim.start());
    ASSERT_NE(sim.classroom(), nullptr);
    ASSERT_NE(sim.gateway(), nullptr);

    asio::io_context io;
    asio::ip::tcp::socket tcp(io);
    tcp.connect({asio::ip::make_address("127.0.0.1"), sim.classroom()->port()});
    // One newline-ended line carrying a JSON object followed by text; the log must still hold a
    // single classroom entry for it.
    asio::write(tcp, asio::buffer(std::string("{\"FLAG\":\"0\"}abcdefghijklmnopqrstuvwxyz\n")));
    // waitFor polls the peer's own state, with hangGuard bounding it to a value based on 5
    // seconds.
    ASSERT_TRUE(sim.classroom()->waitFor([&] { return sim.classroom()->messages().size() == 1; }, hangGuard(std::chrono::seconds(5))));
    asio::ip::udp::socket udp(io, asio::ip::udp::v4());
    // The datagram goes out only after the classroom message is recorded, which fixes the order of
    // the two log lines.
    udp.send_to(asio::buffer(std::string("\x61\x78", 2)), {asio::ip::make_address("127.0.0.1"), sim.gateway()->port()});
    ASSERT_TRUE(sim.gateway()->waitFor([&] { return sim.gateway()->datagramCount() == 1; }, hangGuard(std::chrono::seconds(5))));
    sim.stop();

    auto lines = readLines(logPath);
    std::filesystem::remove(logPath);
    ASSERT_EQ(lines.size(), 2u);
    Value classroom = platform::JsonCodec::parse(lines[0]);
    EXPECT_EQ(classroom["kind"].toText(), "classroom");
    EXPECT_EQ(classroom["piece"].toText(), "message");
    // Bytes are logged as lowercase hex text.
    EXPECT_EQ(classroom["bytes"].toText(), "7b22464c4147223a2230227d");
    Value datagram = platform::JsonCodec::parse(lines[1]);
    EXPECT_EQ(datagram["kind"].toText(), "datagram");
    EXPECT_EQ(datagram["bytes"].toText(), "6178");
}
