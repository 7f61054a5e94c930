// The look beside playback of a restarted MPEG-TS lesson at a network address reads through the
// reader's own door and within a budget of its own. A server that answers the look's request (the
// first byte's, made once the lesson has opened) with a master playlist listing the lesson itself,
// with a gzip-coded playlist of 2,000,000 segments, or with a trickle that never ends: the look
// fails or waits alone, the lesson plays on within the process's memory bound, and a seek that
// waits for the look waits a bounded time, then lands.
#include "SimHttpServer.h"
#include "platform/media/player/CodedText.h"
#include "platform/media/player/LookInput.h"
#include "platform/media/player/PlayerEngineFixture.h"
#include "platform/media/player/SampleMedia.h"
#include "support/PeakMemory.h"
#include "support/SelfSignedCertificate.h"
#include "support/TlsFront.h"

#include "BuildPaths.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace platform;
using namespace enginetest;
using namespace codedtext;

namespace {

constexpr const char* kLesson = "files/media/restart-30s.ts";
constexpr const char* kFirstByte = "bytes=0-";
// What playing the lesson may take beyond what the process held before it.
constexpr long kMostPlayKb = 96 << 10;
// Polls a seek waits for the look here (the lesson's own default is some 3 s).
constexpr int kWaitPolls = 4;

schoolsim::SimReply playlist(std::string body)
{
    return schoolsim::SimReply::text(std::move(body), "application/vnd.apple.mpegurl");
}

struct Answer {
    const char* name;
    schoolsim::SimScript script;
    // Whether the look ends by itself (else it waits on its answer until the pane leaves).
    bool lookEnds;
};

std::vector<Answer> answers()
{
    schoolsim::SimReply bomb =
        playlist(gzipped("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n", "#EXTINF:2.0,\ns.ts\n", 2000000,
                         "#EXT-X-ENDLIST\n"));
    bomb.headers = {{"Content-Encoding", "gzip"}};
    return {
        {"SelfListingMaster",
         schoolsim::SimScript::replyWith(playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nrestart-30s.ts\n")),
         true},
        {"CodedPlaylistOfTwoMillionSegments", schoolsim::SimScript::replyWith(bomb), true},
        {"NeverEnding",
         schoolsim::SimScript::trickle(schoolsim::SimReply::text("", "video/mp2t"), std::chrono::milliseconds(100), '\xff'),
         false},
    };
}

class PlayerEngineLookTest : public PlayerEngineFixture {
protected:
    void SetUp() override
    {
        PlayerEngineFixture::SetUp();
        sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
        ASSERT_TRUE(sim->start("127.0.0.1", 0));
    }
    void TearDown() override
    {
        PlayerEngineFixture::TearDown();
        sim->stop();
    }
    size_t lessonRequests() const { return sim->requestsTo(kLesson).size(); }
    size_t drawnAfter(Pane& pane, size_t before, int steps)
    {
        for (int i = 0; i < steps && pane.host->drawn.size() == before; ++i) advance(0.01);
        return pane.host->drawn.size();
    }

    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

TEST_F(PlayerEngineLookTest, ALookAnsweredOutsideItsKindFailsAloneWithinItsBudget)
{
    device->followClock(true);
    for (Answer& answer : answers()) {
        SCOPED_TRACE(answer.name);
        dropPanes();
        sim->clearScripts();
        resetPeakMemory();
        const long before = statusKb("VmRSS:");
        Pane& pane = open(sim->baseUrl() + kLesson);
        ASSERT_TRUE(pane.engine->decoder() && pane.engine->hasVideo());
        pane.engine->decoder()->setLookWaitPolls(kWaitPolls);
        // From here on, a request for the first byte is the look's.
        const size_t opened = lessonRequests();
        sim->script(kLesson, std::move(answer.script.onlyForRange(kFirstByte).always()));
        pane.engine->viewDidAppear();
        ASSERT_GT(drawnAfter(pane, 0, 3000), 0u) << "a first picture";
        if (answer.lookEnds) {
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); },
                                                  hangGuard(std::chrono::minutes(2))));
        }
        advance(2.0);
        EXPECT_TRUE(pane.engine->playing());
        EXPECT_GT(pane.engine->moviePosition() - pane.engine->startTime(), 1.5) << "plays on";

        // A seek past what was read waits for the look a bounded time, then lands and shows a picture.
        const size_t shown = pane.host->drawn.size();
        pane.engine->setMoviePosition(45);
        EXPECT_GT(drawnAfter(pane, shown, 3000), shown) << "a picture after the seek";
        advance(1.0);
        EXPECT_TRUE(pane.engine->playing());

        const size_t lookRequests = lessonRequests() - opened;
        EXPECT_LE(lookRequests, static_cast<size_t>(LookInput::kMostRequests)) << "the look's budget";
        EXPECT_EQ(sim->requestsTo("files/media/s.ts").size(), 0u) << "no listed segment asked for";
        if (kMemoryBoundsChecked) {
            EXPECT_LT(statusKb("VmHWM:") - before, kMostPlayKb) << "the process's peak";
        }
        if (!answer.lookEnds) {
            EXPECT_FALSE(pane.engine->decoder()->lookSettled()) << "the look still waits";
        }
    }
}

// A server that refuses the look (an error for its request): the duration shown is an estimate by
// the bytes read, within a tenth of the lesson's 60 s from its fifth second on, and seeks land
// within 2 s of their targets in the part that holds them, past what was read and before it.
TEST_F(PlayerEngineLookTest, WithTheLookRefusedSeeksGoByTheShareOfTheBytes)
{
    device->followClock(true);
    Pane& pane = open(sim->baseUrl() + kLesson);
    ASSERT_TRUE(pane.engine->decoder() && pane.engine->hasVideo());
    sim->script(kLesson, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text("", "text/plain", 500))
                                       .onlyForRange(kFirstByte)
                                       .always()));
    pane.engine->viewDidAppear();
    ASSERT_GT(drawnAfter(pane, 0, 3000), 0u);
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); }, hangGuard(std::chrono::minutes(2))));
    advance(5.0);
    const size_t fromFifth = pane.host->reports.size();
    for (double target : {45.0, 15.0, 50.0, 25.0}) {
        SCOPED_TRACE(target);
        const size_t shown = pane.host->drawn.size();
        pane.engine->setMoviePosition(target);
        ASSERT_GT(drawnAfter(pane, shown, 3000), shown);
        EXPECT_NEAR(pane.host->drawn[shown].position - pane.engine->startTime(), target, 2.0) << "where it landed";
        advance(1.0);
    }
    for (size_t i = fromFifth; i < pane.host->reports.size(); ++i)
        ASSERT_NEAR(pane.host->reports[i].second, 60, 6.0) << "report " << i << " at " << pane.host->reports[i].first;
}

// Every request answered 400 ms late: a seek to 45 s made as the first picture shows, before the
// look's result, is not clamped to the duration known then (a few seconds ahead of what was read),
// but lands in the second part, by the look's result or, past the bounded wait, by the bytes.
TEST_F(PlayerEngineLookTest, ASeekBeforeTheLooksResultLandsWhereItsTimeLies)
{
    device->followClock(true);
    sim->script(kLesson, std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(400)).always()));
    Pane& pane = open(sim->baseUrl() + kLesson);
    ASSERT_TRUE(pane.engine->decoder() && pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    ASSERT_GT(drawnAfter(pane, 0, 3000), 0u);
    const size_t shown = pane.host->drawn.size();
    pane.engine->setMoviePosition(45);
    ASSERT_GT(drawnAfter(pane, shown, 6000), shown);
    EXPECT_NEAR(pane.host->drawn[shown].position - pane.engine->startTime(), 45, 2.0) << "where it landed";
}

// An https lesson whose look (its request for the first byte, made once the lesson has opened) is
// redirected to plain http: the look is refused there and ends alone, having found nothing (at
// most the one request the http layer makes by itself in following the redirect reaches the plain
// address, and nothing read from it is demuxed); the lesson plays on, and a seek past what was
// read shows a picture.
TEST_F(PlayerEngineLookTest, ALookRedirectedFromHttpsToPlainHttpEndsAloneAndTheLessonPlaysOn)
{
    std::string dir;
    makeSelfSignedCertificate(&dir);
    if (HasFatalFailure()) return;
    TlsFront front(dir + "/cert.pem", dir + "/key.pem", sim->port());
    ASSERT_TRUE(front.started());
    // Trusted for this test alone, however it ends.
    struct Trusted {
        explicit Trusted(const std::string& certificate) { MediaDecoder::trustCertificatesForTest(certificate); }
        ~Trusted() { MediaDecoder::trustCertificatesForTest(""); }
    } trusted(dir + "/cert.pem");
    std::ifstream file(sampleMedia("restart-30s.ts"), std::ios::binary);
    const std::string lesson((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string plain = "files/media/plain/restart-30s.ts";
    sim->script(plain, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(lesson, "video/mp2t")).always()));

    device->followClock(true);
    Pane& pane = open(front.baseUrl() + kLesson);
    ASSERT_TRUE(pane.engine->decoder() && pane.engine->hasVideo());
    pane.engine->decoder()->setLookWaitPolls(kWaitPolls);
    // From here on, a request for the first byte is the look's.
    const size_t opened = lessonRequests();
    sim->script(kLesson, std::move(schoolsim::SimScript::redirect(sim->baseUrl() + plain).onlyForRange(kFirstByte).always()));
    pane.engine->viewDidAppear();
    ASSERT_GT(drawnAfter(pane, 0, 3000), 0u) << "a first picture";
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); }, hangGuard(std::chrono::minutes(2))));
    advance(2.0);
    EXPECT_TRUE(pane.engine->playing());
    EXPECT_GT(pane.engine->moviePosition() - pane.engine->startTime(), 1.5) << "plays on";
    EXPECT_FALSE(pane.engine->decoder()->durationSettled()) << "the look told nothing";
    const auto asked = sim->requestsTo(kLesson);
    EXPECT_TRUE(std::any_of(asked.begin() + static_cast<std::ptrdiff_t>(opened), asked.end(),
                            [](const auto& request) { return request.header("Range") == kFirstByte; }))
        << "the look asked through the https front and was redirected";
    EXPECT_LE(sim->requestsTo(plain).size(), 1u) << "the plain address is read no further";

    const size_t shown = pane.host->drawn.size();
    pane.engine->setMoviePosition(45);
    EXPECT_GT(drawnAfter(pane, shown, 3000), shown) << "a picture after the seek";
    dropPanes();
    std::filesystem::remove_all(dir);
}

// A server that closes each answer after its first kilobyte: the look, each dropped transfer taken
// up from where it stopped by a request of its own, stays within its stated requests (counted by
// the server; nothing else reads meanwhile) and gives up there, and the lesson reads on to its end,
// every packet of it as from a server that drops nothing.
TEST_F(PlayerEngineLookTest, ALookWhoseTransfersDropEveryKilobyteStaysWithinItsRequests)
{
    auto packetsReadThrough = [](MediaDecoder& decoder) {
        size_t packets = 0;
        PacketQueue::Entry entry;
        for (MediaDecoder::ReadResult read; (read = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End;)
            packets += read == MediaDecoder::ReadResult::Packet;
        return packets;
    };
    MediaDecoder whole;
    ASSERT_TRUE(whole.openFile(sim->baseUrl() + kLesson));
    const size_t packets = packetsReadThrough(whole);
    ASSERT_GT(packets, 1000u) << "30 s of pictures and sound";

    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(sim->baseUrl() + kLesson));
    ASSERT_TRUE(decoder.validVideo());
    ASSERT_FALSE(decoder.lookSettled()) << "a look is wanted";
    const size_t opened = lessonRequests();
    sim->script(kLesson, std::move(schoolsim::SimScript::eachAnswerPartialThenClose(1024).always()));
    decoder.lookBeside();
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return decoder.lookSettled() || lessonRequests() - opened > 2000; },
                                          std::chrono::minutes(2)));
    EXPECT_LE(lessonRequests() - opened, static_cast<size_t>(LookInput::kMostRequests)) << "the look's requests";
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return decoder.lookSettled(); }, std::chrono::minutes(2)));
    EXPECT_EQ(packetsReadThrough(decoder), packets) << "the lesson reads on to its end";
}

}  // namespace
