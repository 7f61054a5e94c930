/*
 * Tests TcpLink against a local ClassroomPeer, with the run loop on its test clock. Each test gets
 * a fresh link whose delegate, TcpEventRecorder, logs every event into one ordered trace that
 * expectations compare as a single string. Real socket I/O moves only while pump spins the loop
 * until a condition holds, and timeouts move only when a test calls advance, so a timeout fires at
 * a chosen instant. The recorder is held by shared_ptr so a test can free it while the link still
 * lives.
 */
#include "platform/base/RunLoop.h"
#include "platform/net/TcpLink.h"

#include "ClassroomPeer.h"

#include "support/SocketsOfProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cfloat>

using platform::RunLoop;
using platform::TcpLink;
using platform::TcpLinkDelegate;
using schoolsim::ClassroomPeer;

namespace {

// Records every event as one trace string; reads again after each chunk, as the classroom
// link does.
class TcpEventRecorder : public TcpLinkDelegate {
public:
    // One entry per delegate call, in call order; trace joins them.
    std::vector<std::string> events;
    std::vector<std::string> chunks;
    bool closed = false;
    std::string closeError;
    // When true and no onRead hook is set, each read event re-arms read(-1, same tag), so every
    // chunk the peer sends yields its own read:tag entry.
    bool readAgain = true;
    // Runs inside the connect event, letting a test queue a write at exactly that moment.
    std::function<void(TcpLink&)> onConnect;
    // When set, it replaces the re-arm in tcpLinkDidRead; a test uses it to destroy the link from
    // within the event.
    std::function<void(TcpLink&)> onRead;

    void tcpLinkDidConnect(TcpLink& link, const std::string&, uint16_t) override
    {
        events.push_back("connect");
        if (onConnect) onConnect(link);
    }
    void tcpLinkDidRead(TcpLink& link, const std::string& bytes, long tag) override
    {
        events.push_back("read:" + std::to_string(tag));
        chunks.push_back(bytes);
        // Returning through the hook skips the re-read, so the hook alone decides what happens to
        // the link next.
        if (onRead) return onRead(link);
        if (readAgain) link.read(-1, tag);
    }
    void tcpLinkDidWrite(TcpLink&, long tag) override { events.push_back("write:" + std::to_string(tag)); }
    void tcpLinkDidClose(TcpLink&, const std::string& error) override
    {
        // An empty error string means an orderly close; any other text is recorded as close:error.
        events.push_back(error.empty() ? "close" : "close:error");
        closed = true;
        closeError = error;
    }

    std::string trace() const
    {
        std::string out;
        // Events {connect, read:1} give "connect | read:1"; the separator goes only between
        // entries.
        for (const auto& event : events) out += (out.empty() ? "" : " | ") + event;
        return out;
    }
};

class TcpLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        std::string error;
        ASSERT_TRUE(peer.start(&error)) << error;
        // The link reports to the recorder; the peer is already listening, so connect can use
        // peer.port().
        link = std::make_unique<TcpLink>(recorder);
    }

    void connectAndWait()
    {
        ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
        // The read is armed before the connection completes; tag 1 is what every read:1 in later
        // traces refers to.
        link->read(-1, 1);
        // Waits for both sides: the link reporting connected and the peer having accepted exactly
        // one connection.
        ASSERT_TRUE(pump([&] { return link->isConnected() && peer.openCount() == 1; }));
    }

    // Tests assert on the result, so a condition that never holds fails the test.
    static bool pump(const std::function<bool()>& condition) { return RunLoop::main().pumpUntil(condition); }

    ClassroomPeer peer;
    std::shared_ptr<TcpEventRecorder> recorder = std::make_shared<TcpEventRecorder>();
    std::unique_ptr<TcpLink> link;
};

// A TCP port that refuses connections: bound, so no one else takes it, but not listening.
class RefusingPort {
public:
    // Binding port 0 on loopback lets the system choose a free port, which getsockname then reads
    // back; with no listen call, a connect there is refused.
    RefusingPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_;
    uint16_t port_ = 0;
};

// The classroom's connection goes to no program the client starts.
TEST_F(TcpLinkTest, TheConnectionIsClosedOnExec)
{
    connectAndWait();
    // Finds this process's sockets on the peer's port; exactly one is expected, the link's.
    const std::vector<int> ours = socketsOnPort(peer.port(), true);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_TRUE(closesOnExec(ours[0]));
}

TEST_F(TcpLinkTest, ChunksArriveUnchangedOneReadEach)
{
    connectAndWait();
    // A short JSON reply, two JSON lines glued to text, binary with a NUL and high bytes (the
    // explicit length 14 keeps the NUL), and 20000 bytes that must still surface as one unchanged
    // chunk.
    const std::vector<std::string> sent = {
        R"({"ERRCODE":304})",
        std::string("{\"a\":1}abcdefghijklmnopqrstuvwxyz\n{\"b\":2}abcdefghijklmnopqrstuvwxyz\n"),
        std::string("\0\xff\xfe binary \r\n", 14),
        std::string(20000, 'x'),
    };
    // Waiting for each chunk before sending the next keeps the peer's sends from merging into one
    // read.
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_TRUE(peer.send(sent[i]));
        ASSERT_TRUE(pump([&] { return recorder->chunks.size() == i + 1; })) << "chunk " << i;
    }
    EXPECT_EQ(recorder->chunks, sent);
    // One connect, then one read:1 per chunk, because the recorder re-arms tag 1 after each.
    EXPECT_EQ(recorder->trace(), "connect | read:1 | read:1 | read:1 | read:1");
}

TEST_F(TcpLinkTest, WriteQueueDropsWhatWasWrittenWhileClosedAndSendsAttemptWritesFirst)
{
    // Written before any connect; the expected trace shows this write is dropped, not queued.
    link->write("closed;", -1, 1);
    recorder->onConnect = [](TcpLink& l) { l.write("join;", -1, 3); };
    ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
    EXPECT_FALSE(link->connect("127.0.0.1", peer.port())) << "only one attempt at a time";
    // Queued during the attempt with an FLT_MAX timeout, it goes out before the write queued
    // inside the connect event.
    link->write("attempt;", FLT_MAX, 2);
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 3; }));

    EXPECT_EQ(recorder->trace(), "connect | write:2 | write:3");
    // 13 is the length of "attempt;join;" (8 + 5 bytes).
    ASSERT_TRUE(peer.waitFor([&] { return peer.receivedBytes().size() >= 13; }));
    EXPECT_EQ(peer.receivedBytes(), "attempt;join;");
}

TEST_F(TcpLinkTest, DisconnectDuringAttemptReportsCloseInsideAndDropsQueue)
{
    ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
    // Queued during the attempt; disconnect drops it and delivers the error-free close
    // synchronously.
    link->write("never;", -1, 1);
    link->disconnect();
    EXPECT_EQ(recorder->trace(), "close") << "the closed event comes before disconnect returns";
    EXPECT_TRUE(link->isClosed());

    // A second disconnect on a closed link emits nothing.
    link->disconnect();
    EXPECT_EQ(recorder->trace(), "close") << "nothing to close: no second event";

    recorder->onConnect = [](TcpLink& l) { l.write("second;", -1, 2); };
    // The same link object connects again after a close.
    ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 3; }));
    EXPECT_EQ(recorder->trace(), "close | connect | write:2");
    // "second;" is 7 bytes; "never;" from the dropped queue must not precede it.
    ASSERT_TRUE(peer.waitFor([&] { return peer.receivedBytes().size() >= 7; }));
    EXPECT_EQ(peer.receivedBytes(), "second;");
}

TEST_F(TcpLinkTest, DisconnectWhileConnectedClosesAtOnceWithoutError)
{
    connectAndWait();
    // Set before disconnect to check it survives the close.
    link->setUserData(1);
    link->disconnect();
    EXPECT_EQ(recorder->trace(), "connect | close");
    EXPECT_FALSE(link->isConnected());
    EXPECT_EQ(link->userData(), 1) << "the owner's value outlives the connection";
    // Polls the peer side: closedCount 1 shows the socket was really shut.
    EXPECT_TRUE(peer.waitFor([&] { return peer.closedCount() == 1; }));
}

TEST_F(TcpLinkTest, RefusedConnectionEndsInCloseWithError)
{
    RefusingPort refusing;
    // connect returns true because the attempt starts; the refusal arrives later as a close with a
    // non-empty error.
    ASSERT_TRUE(link->connect("127.0.0.1", refusing.port()));
    ASSERT_TRUE(pump([&] { return recorder->closed; }));
    EXPECT_EQ(recorder->trace(), "close:error");
    EXPECT_FALSE(recorder->closeError.empty());
    EXPECT_TRUE(link->isClosed());
    // An empty host is rejected before any attempt starts.
    EXPECT_FALSE(link->connect("", peer.port())) << "no host, no attempt";
}

TEST_F(TcpLinkTest, PeerDropEndsInClose)
{
    connectAndWait();
    peer.dropConnections();
    ASSERT_TRUE(pump([&] { return recorder->closed; }));
    // A peer drop reports close:error, unlike a local disconnect, which closes without error.
    EXPECT_EQ(recorder->trace(), "connect | close:error");
    EXPECT_TRUE(link->isClosed());
}

TEST_F(TcpLinkTest, ReadTimeOutRunsOnTheLoopClock)
{
    ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
    // Tag 7, 5-second timeout; the peer sends nothing, so only the timeout can end it.
    link->read(5.0, 7);
    ASSERT_TRUE(pump([&] { return link->isConnected(); }));

    // 4.9 s leaves the read pending; another 0.2 s makes 5.1 s, past the 5 s limit, and closes the
    // link with an error.
    RunLoop::main().advance(platform::seconds(4.9));
    EXPECT_FALSE(recorder->closed);
    RunLoop::main().advance(platform::seconds(0.2));
    EXPECT_EQ(recorder->trace(), "connect | close:error");
}

TEST_F(TcpLinkTest, AnsweredReadAndEndlessTimeOutsNeverExpire)
{
    recorder->readAgain = false;
    ASSERT_TRUE(link->connect("127.0.0.1", peer.port()));
    // Answered by the peer's "hi"; readAgain is false, so nothing re-arms after it.
    link->read(5.0, 1);
    ASSERT_TRUE(pump([&] { return link->isConnected() && peer.openCount() == 1; }));
    ASSERT_TRUE(peer.send("hi"));
    ASSERT_TRUE(pump([&] { return recorder->chunks.size() == 1; }));

    // Negative and FLT_MAX timeouts set no limit: read 2 gets no data, yet advancing 1e7 seconds
    // adds no event and the link stays connected.
    link->read(FLT_MAX, 2);
    link->write("x", -1, 3);
    link->write("y", FLT_MAX, 4);
    ASSERT_TRUE(pump([&] { return recorder->events.size() == 4; }));
    RunLoop::main().advance(platform::seconds(1e7));
    EXPECT_EQ(recorder->trace(), "connect | read:1 | write:3 | write:4");
    EXPECT_TRUE(link->isConnected());
}

TEST_F(TcpLinkTest, OwnerMayDestroyTheLinkFromItsEvent)
{
    connectAndWait();
    // Destroys the link inside its own read event; pump then waits for the pointer to become null.
    recorder->onRead = [&](TcpLink&) { link.reset(); };
    ASSERT_TRUE(peer.send("bye"));
    ASSERT_TRUE(pump([&] { return link == nullptr; }));
    EXPECT_TRUE(peer.waitFor([&] { return peer.closedCount() == 1; }));
    // Flushes queued loop work so any late event from the destroyed link would show in the trace.
    RunLoop::main().runPending();
    EXPECT_EQ(recorder->trace(), "connect | read:1") << "a destroyed link reports nothing";
}

TEST_F(TcpLinkTest, GoneDelegateIsNeverCalled)
{
    connectAndWait();
    std::weak_ptr<TcpEventRecorder> weak = recorder;
    recorder.reset();
    // Expiry shows no one, the link included, still holds the recorder strongly; the drop below
    // must close the link without reaching it.
    ASSERT_TRUE(weak.expired());
    peer.dropConnections();
    ASSERT_TRUE(pump([&] { return link->isClosed(); }));
}

}  // namespace
