/*
 * Drives the SocketData classroom link against a ClassroomPeer listening on loopback, with time
 * moved only by advancing the main RunLoop's clock and waits done by pumping it until the peer's
 * records satisfy a condition. Every test first calls startClass, which gives the link a lesson
 * record and then connects. The tests then check the bytes of the join message, the keep-alive
 * line at each 30 s, reconnection 3 s after a drop, the leave message with its close 1 s later,
 * and which received chunks raise a busy alert. SetUp and TearDown reset the loop, the interface
 * state and the singleton, so no link, timer or alert carries over between tests.
 */
#include "core/SocketData.h"

#include "core/LoginStore.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UiReset.h"

#include "ClassroomPeer.h"

#include <gtest/gtest.h>

using platform::AlertView;
using platform::JsonCodec;
using platform::RunLoop;
using platform::Value;
using schoolsim::ClassroomMessage;
using schoolsim::ClassroomPeer;

namespace {

// Written straight after the join message, as the expected bytes of the first test show; a busy
// chunk with it appended raises no alert.
const std::string kDelimiter = "abcdefghijklmnopqrstuvwxyz\n";

class SocketDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        platform::resetInterfaceState();
        // A fresh singleton per test, so a connection, pending reconnection or timer from the
        // previous test cannot touch this one.
        SocketData::resetSharedInstance();
        std::string error;
        // The peer must be listening before lesson() reads its port.
        ASSERT_TRUE(peer.start(&error)) << error;
        // The own record's "id" becomes the join's SUBJECT; tests that need a different id replace
        // it before starting the class.
        LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":7,"sessionId":"s1"})"));
    }

    void TearDown() override
    {
        SocketData::resetSharedInstance();
        platform::resetInterfaceState();
        platform::UserDefaults::standard().remove("userInfo");
        RunLoop::main().reset(true);
    }

    static SocketData& link() { return SocketData::sharedInstance(); }

    // courseSchedId becomes the GID of every message. host, classRoomGateWay, classRoomName and
    // "id" fill the keep-alive line, so "id" 55 shows as userID:55.
    Value lesson(long long courseSchedId = 4711) const
    {
        return Value::dict({{"host", "127.0.0.1"},
                            {"port", static_cast<int>(peer.port())},
                            {"courseSchedId", courseSchedId},
                            {"courseId", 9},
                            {"classRoomGateWay", "10.1.2.3"},
                            {"classRoomName", "Room 301"},
                            {"id", 55}});
    }

    // What class start does.
    static void startClass(const Value& record)
    {
        link().setDictSocket(record);
        link().connect();
    }

    // Returns whether the condition became true, so callers wrap it in ASSERT_TRUE.
    static bool pump(const std::function<bool()>& condition) { return RunLoop::main().pumpUntil(condition); }
    static void advance(double s) { RunLoop::main().advance(platform::seconds(s)); }

    // Keeps the peer's arrival order, which the tests index into.
    std::vector<ClassroomMessage> pieces(ClassroomMessage::Kind kind) const
    {
        std::vector<ClassroomMessage> out;
        for (auto& piece : peer.messages())
            if (piece.kind == kind) out.push_back(piece);
        return out;
    }
    std::vector<ClassroomMessage> keepAlives() const { return pieces(ClassroomMessage::Kind::KeepAlive); }
    // Messages other than the markers that flush() sends.
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> out;
        for (auto& piece : pieces(ClassroomMessage::Kind::Message))
            if (piece.bytes.find("marker") == std::string::npos) out.push_back(piece.bytes);
        return out;
    }

    // The peer tells a keep-alive line from a message only once more bytes follow it, so the
    // lines are counted on the raw bytes (only they end in CR LF).
    bool waitForLines(size_t count)
    {
        return pump([&] {
            const std::string bytes = peer.receivedBytes();
            size_t lines = 0;
            // Each search restarts two bytes past the previous match, so every CR LF pair is
            // counted once.
            for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
            return lines >= count;
        });
    }

    bool waitForMessages(size_t count)
    {
        return pump([&] { return messageTexts().size() >= count; });
    }

    // Everything the link wrote before this has reached the peer once the marker has.
    void flush()
    {
        // Taking the count first means a marker left by an earlier flush cannot end this wait.
        const size_t before = peer.messages().size();
        link().sendSocketData(Value::dict({{"FLAG", "marker"}}));
        ASSERT_TRUE(pump([&] {
            auto all = peer.messages();
            return all.size() > before && all.back().bytes.find("marker") != std::string::npos;
        }));
    }

    static std::string joinOf(const std::string& gid, const std::string& subject)
    {
        // SUBJECT is pasted in as raw JSON. A numeric id stays unquoted, as in joinOf("4711", "7")
        // giving "SUBJECT":7, and a string id is passed with its own quotes.
        return R"({"FLAG":"0","GID":")" + gid + R"(","SUBJECT":)" + subject + R"(,"INFO":"","CMD":"2"})";
    }

    ClassroomPeer peer;
};

TEST_F(SocketDataTest, JoinMessageThenKeepAliveLineAtConnection)
{
    struct Case {
        const char* userRecord;
        std::string subject;   // as written in the join message
    };
    const Case cases[] = {
        {R"({"id":7,"sessionId":"s1"})", "7"},
        {R"({"id":"T007","sessionId":"s1"})", R"("T007")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userRecord);
        // Each case starts from no link and empty peer records, so receivedBytes() holds just this
        // case's connection.
        SocketData::resetSharedInstance();
        peer.clearRecords();
        LoginStore::replaceOwnRecord(JsonCodec::parse(c.userRecord));
        startClass(lesson());
        ASSERT_TRUE(waitForLines(1));

        const std::string join = joinOf("4711", c.subject);
        const std::string line = "ios podiumapp keep socket alive, host:127.0.0.1, classRoomGateWay:10.1.2.3, "
                                 "classRoomName:Room 301, userID:55, GID:4711.\r\n";
        // The exact stream is the join, then the delimiter, then one CR LF-terminated keep-alive
        // line, with nothing after the line.
        EXPECT_EQ(peer.receivedBytes(), join + kDelimiter + line);

        const Value parsed = JsonCodec::parse(messageTexts().at(0));
        // Key order is part of the wire format and must survive the encoding.
        EXPECT_EQ(parsed.keys(), (std::vector<std::string>{"FLAG", "GID", "SUBJECT", "INFO", "CMD"}));
        EXPECT_EQ(parsed["SUBJECT"], JsonCodec::parse(c.userRecord)["id"]) << "copied unchanged";
        EXPECT_EQ(link().strGid(), "4711");
    }

    // A message of a screen gets the lesson's GID, also in the caller's own dictionary.
    const Value stroke = Value::dict({{"FLAG", "1"}, {"GID", "stale"}, {"STATUS", "0"}});
    link().sendSocketData(stroke);
    EXPECT_EQ(stroke["GID"], Value("4711"));
    ASSERT_TRUE(waitForMessages(2));
    // "stale" is replaced by 4711 in place, and the keys keep their order.
    EXPECT_EQ(messageTexts()[1], R"({"FLAG":"1","GID":"4711","STATUS":"0"})");
}

// The lesson gives port and courseSchedId as strings and lacks gateway, room name and id; those
// three print as (null).
TEST_F(SocketDataTest, KeepAliveEveryThirtySecondsShowsNullForMissingFields)
{
    startClass(Value::dict({{"host", "127.0.0.1"}, {"port", std::to_string(peer.port())}, {"courseSchedId", "88"}}));
    ASSERT_TRUE(waitForLines(1));
    // The first line went out at connection time, so at 29.9 s only that one exists; flush() makes
    // sure nothing is still in flight.
    advance(29.9);
    flush();
    EXPECT_EQ(keepAlives().size(), 1u);
    // This completes 30 s, so the second line is due.
    advance(0.1);
    ASSERT_TRUE(waitForLines(2));
    advance(30);
    ASSERT_TRUE(waitForLines(3));
    flush();

    const std::string line = "ios podiumapp keep socket alive, host:127.0.0.1, classRoomGateWay:(null), "
                             "classRoomName:(null), userID:(null), GID:88.\r\n";
    for (const auto& piece : keepAlives()) EXPECT_EQ(piece.bytes, line);
    EXPECT_EQ(keepAlives().size(), 3u);
    // Keep-alive lines are never counted as messages; only the join was sent.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{joinOf("88", "7")}));
}

TEST_F(SocketDataTest, DropReconnectsAfterThreeSecondsAndKeepAliveKeepsItsRhythm)
{
    startClass(lesson());
    ASSERT_TRUE(waitForLines(1));
    // Puts the drop 10 s into the first keep-alive period, so the reconnection is out of phase
    // with the timer.
    advance(10);

    peer.dropConnections();
    ASSERT_TRUE(pump([&] { return link().socket()->isClosed(); }));
    // Drawn during the wait: dropped when the new attempt starts.
    link().sendSocketData(Value::dict({{"FLAG", "1"}, {"SUBJECT", "lost stroke"}}));
    advance(2.9);
    EXPECT_TRUE(link().socket()->isClosed()) << "no attempt before 3 s";
    advance(0.1);
    // Waits for the second join, which marks the reconnected link; texts checked later show that
    // the stroke drawn during the wait never arrives.
    ASSERT_TRUE(pump([&] { return messageTexts().size() == 2 && link().socket()->isConnected(); }));
    flush();
    EXPECT_EQ(peer.acceptedCount(), 2);
    EXPECT_EQ(keepAlives().size(), 1u) << "a reconnection writes no line of its own";

    // The first timer goes on: 30 s after the first connection, not after the second.
    advance(16.9);
    flush();
    EXPECT_EQ(keepAlives().size(), 1u);
    advance(0.1);
    ASSERT_TRUE(waitForLines(2));
    advance(30);
    ASSERT_TRUE(waitForLines(3));
    flush();

    EXPECT_EQ(keepAlives().size(), 3u) << "one timer only";
    // The timer's line goes out on whichever connection is current.
    EXPECT_EQ(keepAlives()[1].connection, 2);
    const auto texts = messageTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{joinOf("4711", "7"), joinOf("4711", "7")}));
    EXPECT_EQ(pieces(ClassroomMessage::Kind::Message).at(1).connection, 2);
}

TEST_F(SocketDataTest, LeavingDuringTheWaitNeverReconnects)
{
    startClass(lesson());
    ASSERT_TRUE(waitForLines(1));
    peer.dropConnections();
    ASSERT_TRUE(pump([&] { return link().socket()->isClosed(); }));
    advance(1);

    // Called 1 s into the 3 s wait; it must cancel both the queued connect and the keep-alive
    // timer.
    link().offListen();
    advance(60);
    EXPECT_TRUE(link().socket()->isClosed());
    // The reconnection is a delayed perform of "connect" on the link; none may remain queued.
    EXPECT_FALSE(RunLoop::main().hasPendingPerform(&link(), "connect"));
    EXPECT_EQ(link().connectTimer(), nullptr);
    EXPECT_EQ(peer.acceptedCount(), 1);
}

TEST_F(SocketDataTest, LeavingDuringAnAttemptSendsTheLeaveButNoJoin)
{
    startClass(lesson());
    // Called right after connect(), so the leave is queued before the socket opens and is written
    // once it does.
    link().offListen();   // the attempt has not opened yet
    ASSERT_TRUE(waitForMessages(1));
    ASSERT_TRUE(pump([&] { return link().socket()->isConnected(); }));
    advance(1);
    EXPECT_TRUE(link().socket()->isClosed());
    // The link's side being closed is not enough: this waits until the peer has seen the close.
    ASSERT_TRUE(peer.waitFor([&] { return peer.closedCount() == 1; }));

    // The leave is FLAG 99 with STATUS 0 and the lesson's GID.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{R"({"FLAG":"99","STATUS":"0","GID":"4711"})"}));
    EXPECT_TRUE(keepAlives().empty());
    EXPECT_EQ(link().connectTimer(), nullptr);
    advance(10);
    EXPECT_EQ(peer.acceptedCount(), 1);
}

TEST_F(SocketDataTest, LeaveMessageThenCloseOneSecondLater)
{
    startClass(lesson());
    ASSERT_TRUE(waitForLines(1));
    advance(5);

    link().offListen();
    // The timer is gone as soon as offListen returns, before the leave has even been written.
    EXPECT_EQ(link().connectTimer(), nullptr);
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(messageTexts()[1], R"({"FLAG":"99","STATUS":"0","GID":"4711"})");
    // The close is exactly 1 s after the leave: still open at 0.9 s and closed at 1.0 s.
    advance(0.9);
    EXPECT_TRUE(link().socket()->isConnected());
    advance(0.1);
    EXPECT_TRUE(link().socket()->isClosed());
    ASSERT_TRUE(peer.waitFor([&] { return peer.closedCount() == 1; }));

    advance(60);
    EXPECT_EQ(peer.acceptedCount(), 1) << "no reconnection after leaving";
    EXPECT_EQ(keepAlives().size(), 1u);
    EXPECT_EQ(messageTexts().size(), 2u);
}

TEST_F(SocketDataTest, QuickLeaveThenStartKeepsTheNewConnection)
{
    startClass(lesson(4711));
    ASSERT_TRUE(waitForLines(1));
    // The close from this leave is still pending 1 s later when the next lesson starts.
    link().offListen();
    ASSERT_TRUE(waitForMessages(2));

    startClass(lesson(4712));
    // The second line and the third message come from the new lesson's connection.
    ASSERT_TRUE(waitForLines(2) && waitForMessages(3));
    advance(5);
    EXPECT_TRUE(link().socket()->isConnected()) << "the old lesson's close must not end the new one";
    flush();
    EXPECT_EQ(peer.acceptedCount(), 2);
    // Only one connection remains open at the peer, the new lesson's.
    EXPECT_TRUE(peer.waitFor([&] { return peer.openCount() == 1; }));
    EXPECT_EQ(messageTexts()[2], joinOf("4712", "7"));
    EXPECT_EQ(keepAlives()[1].connection, 2) << "the new lesson has its own timer";
}

TEST_F(SocketDataTest, ConnectDuringAnAttemptGivesThatAttemptUp)
{
    // A second peer on its own port, so an attempt that was given up would show up as an accept
    // there.
    ClassroomPeer oldRoom;
    ASSERT_TRUE(oldRoom.start());
    Value first = lesson(4711);
    first.set("port", static_cast<int>(oldRoom.port()));
    startClass(first);
    // The second startClass replaces the first before that attempt opened.
    startClass(lesson(4712));   // before the first attempt opened

    ASSERT_TRUE(waitForLines(1));
    advance(10);
    flush();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{joinOf("4712", "7")}));
    EXPECT_EQ(peer.acceptedCount(), 1);
    EXPECT_EQ(oldRoom.acceptedCount(), 0);
    EXPECT_FALSE(RunLoop::main().hasPendingPerform(&link(), "connect"));
}

// A chunk raises an alert only when it is one whole JSON object with ERRCODE 303, 304 or 305. The
// code may be a number or a string, and surrounding whitespace, CR LF and extra keys are allowed.
// A code split over chunks, a trailing delimiter, two objects, an unknown code, an array or a
// stray 0xff byte each raise nothing.
TEST_F(SocketDataTest, BusyCodesShowTheirAlertOnlyForAWholeChunk)
{
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> alerts;
    };
    const std::string question = "当前正在进行提问，不能进行此操作";
    const Case cases[] = {
        {{R"({"ERRCODE":304})"}, {question}},
        {{" {\"ERRCODE\":\"304\",\"ERRMSG\":\"busy\"}\r\n"}, {question}},
        {{R"({"ERRCODE":303})"}, {"当前正在进行测验，不能进行此操作"}},
        {{R"({"ERRCODE":305})"}, {"当前正在进行小组，不能进行此操作"}},
        {{R"({"ERRCODE":)", "304}"}, {}},
        {{R"({"ERRCODE":304})" + kDelimiter}, {}},
        {{R"({"ERRCODE":304}{"ERRCODE":304})"}, {}},
        {{R"({"ERRCODE":306})", R"([304])", "{\"ERRCODE\":304,\"x\":\"\xff\"}"}, {}},
    };

    startClass(lesson());
    ASSERT_TRUE(waitForLines(1) && peer.waitFor([&] { return peer.openCount() == 1; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunks.front());
        // Clears earlier cases' alerts so each case sees only its own.
        AlertView::dismissAll();
        for (const auto& chunk : c.chunks) {
            const size_t before = link().receivedChunkCount();
            ASSERT_TRUE(peer.send(chunk));
            // Waiting for each chunk to be counted before sending the next keeps every send a
            // separate read, so the split case really arrives in two pieces.
            ASSERT_TRUE(pump([&] { return link().receivedChunkCount() == before + 1; }));
        }
        std::vector<std::string> shown;
        for (auto* alert : AlertView::shownAlerts()) {
            shown.push_back(alert->message());
            // Each alert has only one button.
            EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"确定"}));
        }
        EXPECT_EQ(shown, c.alerts);
    }
    EXPECT_TRUE(link().socket()->isConnected()) << "nothing received changes the link";
}

// A busy code whose alert is already up adds nothing: 200 quiz codes leave one quiz alert. A
// different code adds its own alert. Once an alert is closed, its code shows it again, after the
// alerts still up.
TEST_F(SocketDataTest, ARepeatedBusyCodeKeepsOneAlertOfItsKindUp)
{
    const std::string quiz = "当前正在进行测验，不能进行此操作";
    const std::string question = "当前正在进行提问，不能进行此操作";
    startClass(lesson());
    ASSERT_TRUE(waitForLines(1) && peer.waitFor([&] { return peer.openCount() == 1; }));
    const auto receive = [&](const std::string& chunk, int times) {
        for (int i = 0; i < times; ++i) {
            const size_t before = link().receivedChunkCount();
            ASSERT_TRUE(peer.send(chunk));
            ASSERT_TRUE(pump([&] { return link().receivedChunkCount() == before + 1; }));
        }
    };
    const auto shown = [] {
        std::vector<std::string> texts;
        for (auto* alert : AlertView::shownAlerts()) texts.push_back(alert->message());
        return texts;
    };

    receive(R"({"ERRCODE":303,"ERRMSG":"busy"})", 200);
    EXPECT_EQ(shown(), (std::vector<std::string>{quiz}));
    receive(R"({"ERRCODE":304})", 3);
    receive(R"({"ERRCODE":303})", 3);
    EXPECT_EQ(shown(), (std::vector<std::string>{quiz, question}));

    // Once the alert is closed, the next busy code shows it again.
    ASSERT_TRUE(AlertView::shownAlerts().front()->pressButton("确定"));
    receive(R"({"ERRCODE":303})", 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{question, quiz}));
}

}  // namespace
