/*
 * Runs a ClassroomPeer on a port of its own and talks to it over a TcpLink driven by the main
 * RunLoop. Bytes are written in uneven pieces over two connections. The test then compares the
 * peer's raw chunks, the pieces it cut from them with their connection numbers, its counts and
 * what its hook saw.
 */
#include "platform/base/RunLoop.h"
#include "platform/net/TcpLink.h"

#include "ClassroomPeer.h"
#include "ClassroomStreamParser.h"

#include <gtest/gtest.h>

#include <mutex>

using platform::RunLoop;
using platform::TcpLink;
using schoolsim::ClassroomMessage;
using schoolsim::ClassroomPeer;
using Kind = ClassroomMessage::Kind;

namespace {

// Counts the write completions the link reports, so the test can pump the run loop until every
// write has gone out.
class WriteCounter : public platform::TcpLinkDelegate {
public:
    int writes = 0;
    void tcpLinkDidWrite(TcpLink&, long) override { ++writes; }
};

bool pump(const std::function<bool()>& condition) { return RunLoop::main().pumpUntil(condition); }

}  // namespace

TEST(ClassroomPeer, RecordsChunksAndPiecesPerConnection)
{
    RunLoop::main().reset(true);
    ClassroomPeer peer;
    std::mutex hookMutex;
    std::vector<ClassroomMessage> hooked;
    peer.setMessageHook([&](const ClassroomMessage& piece) {
        std::lock_guard lock(hookMutex);
        hooked.push_back(piece);
    });
    std::string error;
    ASSERT_TRUE(peer.start(&error)) << error;
    ASSERT_NE(peer.port(), 0);

    auto counter = std::make_shared<WriteCounter>();
    TcpLink link(counter);
    ASSERT_TRUE(link.connect("127.0.0.1", peer.port()));
    // The first message and what follows it are split across writes, and the last write stops in
    // the middle of a message. The four writes come to 8 + 17 + 20 + 6 = 51 bytes.
    const std::vector<std::string> writes = {R"({"FLAG":)", R"("0"}abcdefghijklm)", "nopqrstuvwxyz\nkeep\r\n",
                                             R"({"half)"};
    for (const auto& bytes : writes) link.write(bytes, -1, 1);
    ASSERT_TRUE(pump([&] { return counter->writes == 4; }));
    ASSERT_TRUE(peer.waitFor([&] { return peer.receivedBytes().size() == 51; }));
    link.disconnect();
    // After this close, the bytes left over on connection 1 are expected as an Unfinished piece.
    ASSERT_TRUE(peer.waitFor([&] { return peer.closedCount() == 1; }));

    ASSERT_TRUE(link.connect("127.0.0.1", peer.port()));
    link.write("{}" + std::string(schoolsim::ClassroomStreamParser::kDelimiter), -1, 1);
    ASSERT_TRUE(pump([&] { return counter->writes == 5; }));
    ASSERT_TRUE(peer.waitFor([&] { return peer.messages().size() == 4; }));

    std::string joined;
    for (const auto& chunk : peer.chunks()) joined += chunk.bytes;
    EXPECT_EQ(joined, peer.receivedBytes());
    EXPECT_EQ(joined.substr(0, 51), writes[0] + writes[1] + writes[2] + writes[3]);
    EXPECT_EQ(peer.chunks().back().connection, 2);

    const std::vector<ClassroomMessage> expected = {
        {Kind::Message, R"({"FLAG":"0"})", 1},
        {Kind::KeepAlive, "keep\r\n", 1},
        {Kind::Unfinished, R"({"half)", 1},
        {Kind::Message, "{}", 2},
    };
    EXPECT_EQ(peer.messages(), expected);
    EXPECT_EQ(peer.acceptedCount(), 2);
    // The hook list is read under the mutex the hook takes when it appends.
    std::lock_guard lock(hookMutex);
    EXPECT_EQ(hooked, expected) << "the hook sees each piece as it is recorded";
}

TEST(ClassroomPeer, SendsNothingWithoutAConnectionAndRefusesATakenPort)
{
    ClassroomPeer peer;
    EXPECT_FALSE(peer.send("x")) << "not started";
    ASSERT_TRUE(peer.start());
    EXPECT_FALSE(peer.sendMessage("{}")) << "no connection";

    // A second peer given the first one's port must fail to start and fill in error.
    ClassroomPeer second(peer.port());
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.empty());
}
