// Seeks in a restarted MPEG-TS lesson of four parts (12 + 5 + 9 + 14 s, each its own picture width
// and tone) made early on, before the look across the file has told its parts, or without it: over
// http from a server that refuses the look, from one that answers 400 ms late, and from a file.
// Each seek, forward and back, while playing or paused, lands within 2 s of its target in the part
// that holds it (known by the pictures' width and the tone heard), the lesson plays on from there
// with sound, and no position shown lies past the duration shown or the lesson's real end.
#include "SimHttpServer.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace platform;
using namespace enginetest;

namespace seekparts {

constexpr const char* kLesson = "files/media/four-parts.ts";
constexpr const char* kFirstByte = "bytes=0-";
constexpr double kLength = 40;

struct LessonPart {
    double from, to;
    int width;
    double tone;
};
constexpr LessonPart kParts[] = {{0, 12, 160, 440}, {12, 17, 192, 550}, {17, 26, 224, 660}, {26, 40, 256, 880}};

const LessonPart& partAt(double played)
{
    for (const LessonPart& part : kParts)
        if (played < part.to) return part;
    return kParts[3];
}

enum class Source { RefusedLook, LateServer, File };
const char* nameOf(Source source)
{
    return source == Source::RefusedLook ? "RefusedLook" : source == Source::LateServer ? "LateServer" : "File";
}

class PlayerEngineSeekPartsTest : public PlayerEngineFixture, public ::testing::WithParamInterface<Source> {
protected:
    double played(Pane& pane) { return pane.engine->moviePosition() - pane.engine->startTime(); }
    size_t drawnAfter(Pane& pane, size_t before)
    {
        for (int i = 0; i < 6000 && pane.host->drawn.size() == before; ++i) advance(0.01);
        return pane.host->drawn.size();
    }
    Pane& openPlaying()
    {
        device->followClock(true);
        std::string address = media("four-parts.ts");
        if (GetParam() != Source::File) {
            address = served("four-parts.ts");
            if (GetParam() == Source::LateServer)
                sim->script(kLesson,
                            std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(400)).always()));
        }
        Pane& pane = open(address);
        EXPECT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        // From here on, a request for the first byte is the look's.
        if (GetParam() == Source::RefusedLook)
            sim->script(kLesson, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text("", "text/plain", 500))
                                               .onlyForRange(kFirstByte)
                                               .always()));
        pane.engine->viewDidAppear();
        EXPECT_GT(drawnAfter(pane, 0), 0u) << "a first picture";
        advance(2.0);
        return pane;
    }
    // Seeks there and checks the landing: its first picture's time and part, then 3 s played on
    // (or the still picture kept, paused), the sound heard its part's, positions within the
    // duration and the real end.
    void seekAndCheck(Pane& pane, double target, bool paused)
    {
        SCOPED_TRACE(testing::Message() << "seek to " << target << (paused ? ", paused" : ""));
        const LessonPart& part = partAt(target);
        const size_t shown = pane.host->drawn.size();
        const size_t reported = pane.host->reports.size();
        pane.engine->setMoviePosition(target);
        ASSERT_GT(drawnAfter(pane, shown), shown) << "a picture after the seek";
        const auto landed = pane.host->drawn[shown];
        EXPECT_NEAR(landed.position - pane.engine->startTime(), target, 2.0) << "where it landed";
        EXPECT_EQ(landed.width, part.width) << "the part that holds the target";
        device->takePlayed();
        advance(3.0);
        if (paused) {
            EXPECT_FALSE(pane.engine->playing()) << "stays paused";
            EXPECT_EQ(pane.host->drawn.size(), shown + 1) << "the target's still picture";
        } else {
            EXPECT_TRUE(pane.engine->playing()) << "plays on";
            EXPECT_GT(played(pane), target + 1) << "from where it landed";
            const HeardTone heard = heardTone(device->takePlayed());
            EXPECT_GE(heard.seconds, 0.8 * 3.0) << "heard";
            EXPECT_NEAR(heard.tone, part.tone, 0.1 * part.tone) << "the part's tone";
            EXPECT_EQ(pane.host->drawn.back().width, part.width);
        }
        for (size_t i = reported; i < pane.host->reports.size(); ++i) {
            const auto [position, duration] = pane.host->reports[i];
            ASSERT_LE(position, duration + 1e-6) << "report " << i;
            ASSERT_LE(position - pane.engine->startTime(), kLength + 0.1) << "report " << i;
        }
    }
};

class PlayerEngineLookWaitTest : public PlayerEngineFixture {};

TEST_P(PlayerEngineSeekPartsTest, SeeksEarlyOnLandInThePartThatHoldsTheirTarget)
{
    Pane& pane = openPlaying();
    ASSERT_FALSE(HasFailure());
    for (double target : {30.0, 13.0, 5.0, 20.0}) {
        seekAndCheck(pane, target, false);
        if (HasFatalFailure()) return;
    }
    pane.engine->pause();
    advance(0.5);
    for (double target : {35.0, 15.0}) {
        seekAndCheck(pane, target, true);
        if (HasFatalFailure()) return;
    }
}

// A lesson of a 20 s part at 4 Mbit/s and a 12 s part of few bytes (440 then 660 Hz), every answer
// 200 ms late: a seek to 26 s made 2 s after the open, where the share of the bytes read points
// past the file's end, waits for the look while it makes progress, longer than a look stalled on
// its input is waited for (its some 40 requests take 8 s at the least), and lands by its parts
// (the bound in all is lifted here: the look takes what it takes on a loaded machine).
TEST_F(PlayerEngineLookWaitTest, ASeekWaitsForALookThatMakesProgress)
{
    device->followClock(true);
    const std::string address = served("restart-big-small.ts");
    sim->script("files/media/restart-big-small.ts",
                std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(200)).always()));
    Pane& pane = open(address);
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    // The pane's own wait for a look stalled on its input; in all, as long as the look takes on a
    // loaded machine.
    pane.engine->decoder()->setLookWaitPolls(MediaReader::kLookWaitPolls, 1 << 20);
    pane.engine->viewDidAppear();
    for (int i = 0; i < 6000 && pane.host->drawn.empty(); ++i) advance(0.01);
    ASSERT_FALSE(pane.host->drawn.empty());
    advance(2.0);
    const size_t shown = pane.host->drawn.size();
    pane.engine->setMoviePosition(26);
    // The seek starts a tenth of a second on and waits for the look, which runs in real time.
    RunLoop::main().advance(std::chrono::milliseconds(110));
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); }, std::chrono::minutes(3)));
    for (int i = 0; i < 6000 && pane.host->drawn.size() == shown; ++i) advance(0.01);
    ASSERT_GT(pane.host->drawn.size(), shown) << "a picture after the seek";
    EXPECT_NEAR(pane.host->drawn[shown].position - pane.engine->startTime(), 26, 2.0) << "where it landed";
    device->takePlayed();
    advance(3.0);
    EXPECT_TRUE(pane.engine->playing());
    const HeardTone heard = heardTone(device->takePlayed());
    EXPECT_GE(heard.seconds, 0.8 * 3.0) << "heard";
    EXPECT_NEAR(heard.tone, 660, 66) << "the later part's tone";
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.back().second, 32, 1.0) << "the duration the look told";
}

INSTANTIATE_TEST_SUITE_P(Sources, PlayerEngineSeekPartsTest,
                         ::testing::Values(Source::RefusedLook, Source::LateServer, Source::File),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace seekparts
