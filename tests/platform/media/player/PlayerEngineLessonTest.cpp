// The engine as lessons use it: sound-only lessons over a network that stalls, slides with a
// voice, and seeks that a pause meets on the way.
#include "SimHttpServer.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace platform;
using namespace enginetest;

namespace {

class PlayerEngineLessonTest : public PlayerEngineFixture {
protected:
    void TearDown() override
    {
        if (sim) sim->releaseStalls();
        PlayerEngineFixture::TearDown();
    }
    static size_t fileSize(const std::string& name)
    {
        std::ifstream file(media(name), std::ios::binary | std::ios::ate);
        return static_cast<size_t>(file.tellg());
    }
    // Seconds of 10 ms blocks in which something is heard.
    static double heardSeconds(const std::vector<float>& played)
    {
        constexpr size_t kBlock = 480 * 2;
        int heard = 0;
        for (size_t from = 0; from + kBlock <= played.size(); from += kBlock) {
            bool loud = false;
            for (size_t i = from; i < from + kBlock && !loud; ++i) loud = std::fabs(played[i]) > 0.01f;
            heard += loud;
        }
        return heard * 0.01;
    }
};

// Sound alone is read 4 s ahead over the network: after a stall the pane buffers, and once the
// rest comes it plays on within a few seconds and takes seeks again.
TEST_F(PlayerEngineLessonTest, SoundOnlyOverTheNetworkPlaysOnAfterAStall)
{
    device->followClock(true);
    for (const char* clip : {"tone.mp3", "tone.m4a"}) {
        SCOPED_TRACE(clip);
        sim.reset();
        const std::string path = served(clip);
        sim->script(std::string("files/media/") + clip, schoolsim::SimScript::partialThenStall(fileSize(clip) * 15 / 100));
        Pane& pane = open(path);
        ASSERT_TRUE(pane.engine->hasAudio() && !pane.engine->hasVideo());
        pane.engine->viewDidAppear();
        for (int i = 0; i < 1000 && !pane.engine->buffered(); ++i) advance(0.01);
        ASSERT_TRUE(pane.engine->buffered()) << "the stall starves it";
        ASSERT_TRUE(pane.host->spinning);

        sim->releaseStalls();
        for (int i = 0; i < 300 && pane.engine->buffered(); ++i) {
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !pane.engine->decoder()->stalledInRead(); }));
            advance(0.01);
        }
        EXPECT_FALSE(pane.engine->buffered()) << "plays on within 3 s of the release";
        EXPECT_FALSE(pane.host->spinning);
        const double before = pane.engine->moviePosition();
        advance(1.0);
        EXPECT_NEAR(pane.engine->moviePosition(), before + 1.0, 0.2);

        // A seek is taken (the screen refuses them only while the spinner turns).
        pane.engine->setMoviePosition(20);
        for (int i = 0; i < 300 && std::fabs(pane.engine->moviePosition() - 20) > 1; ++i) advance(0.01);
        EXPECT_NEAR(pane.engine->moviePosition(), 20, 1);
        EXPECT_TRUE(pane.engine->playing());
        EXPECT_FALSE(pane.host->spinning);
        pane.engine->viewWillDisappear();
        dropPanes();
    }
}

// An HLS segment whose transfer stalls half-way, the pane buffering for 6 s meanwhile, and is then
// given up (or is simply dropped there) is read on from the byte it stopped at: all 300 pictures
// of the 12 s lesson are shown in order, none of that segment's skipped.
TEST_F(PlayerEngineLessonTest, AnHlsSegmentStalledHalfWayIsReadOnFromWhereItStopped)
{
    device->followClock(true);
    const std::string segment = "hls-1s/clip-1.ts";
    const size_t half = fileSize(segment) / 2;
    for (bool stalls : {true, false}) {
        SCOPED_TRACE(stalls ? "stalled, then given up" : "dropped");
        sim.reset();
        const std::string path = served("hls-1s/clip.m3u8");
        sim->script("files/media/" + segment, stalls ? schoolsim::SimScript::partialThenStallThenClose(half)
                                                     : schoolsim::SimScript::partialThenClose(half));
        Pane& pane = open(path);
        ASSERT_TRUE(pane.engine->hasVideo());
        pane.engine->viewDidAppear();
        if (stalls) {
            for (int i = 0; i < 1000 && !pane.engine->buffered(); ++i) advance(0.01);
            ASSERT_TRUE(pane.engine->buffered()) << "the stall starves it";
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() == 1; })) << "the transfer stalled";
            advance(6.0);
            EXPECT_TRUE(pane.engine->buffered()) << "still waiting for the segment";
            sim->releaseStalls();
        }
        for (int i = 0; i < 3000 && pane.engine->playing(); ++i) advance(0.01);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        const auto& drawn = pane.host->drawn;
        EXPECT_EQ(drawn.size(), 300u) << "every picture";
        for (size_t i = 1; i < drawn.size(); ++i)
            ASSERT_NEAR(drawn[i].position - drawn[i - 1].position, 0.04, 1e-3) << "after picture " << i - 1;
        dropPanes();
    }
}

// Slides over a steady voice: the voice is heard the whole time, and each picture comes on time.
TEST_F(PlayerEngineLessonTest, SlidesWithAVoiceAreHeardThroughout)
{
    device->followClock(true);
    for (const char* clip : {"slides-5s-tone.mp4", "slides-1s-tone.mp4"}) {
        SCOPED_TRACE(clip);
        device->takePlayed();
        Pane& pane = open(media(clip));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        advance(21.0);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        EXPECT_GE(heardSeconds(device->takePlayed()), 19.0);
        const auto& drawn = pane.host->drawn;
        ASSERT_FALSE(drawn.empty());
        for (const auto& picture : drawn)
            EXPECT_NEAR(picture.clock - drawn.front().clock, picture.position - drawn.front().position, 0.1)
                << picture.position;
        dropPanes();
    }
}

// Slides over a voice in MPEG-TS and HLS, whose containers give no believable picture rate, are
// heard from their first 0.1 s and as whole as their mp4 twins, a picture each 5 s and each 10 s.
TEST_F(PlayerEngineLessonTest, SlidesInEveryContainerAreHeardAsTheirMp4Twins)
{
    device->followClock(true);
    for (const char* every : {"5s", "10s"}) {
        double twin = 0;
        for (const std::string& clip : {std::string("slides-") + every + "-voice.mp4",
                                        std::string("slides-") + every + "-voice.ts",
                                        std::string("hls-slides-") + every + "/clip.m3u8"}) {
            SCOPED_TRACE(clip);
            device->takePlayed();
            Pane& pane = open(media(clip));
            ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
            pane.engine->viewDidAppear();
            advance(21.0);
            const std::vector<float> played = device->takePlayed();
            expectFirstSecondHeardFromItsStart(heardBlockPeaks(played));
            const double heard = heardSeconds(played);
            if (twin == 0) {
                twin = heard;
                EXPECT_GE(twin, 19.5) << "the mp4 twin heard whole";
            }
            EXPECT_GE(heard, twin - 0.1);
            dropPanes();
        }
    }
}

// A picture shown by a paused seek keeps its whole time once played: after a seek to 20 (or the
// end rule's pause and rewind) and play, the picture of the seek is still up 2.5 s later.
TEST_F(PlayerEngineLessonTest, APausedSeeksPictureKeepsItsTimeAfterPlay)
{
    struct Case {
        const char* name;
        double target;
    };
    for (const Case& c : std::vector<Case>{{"pause and seek", 20}, {"pause and rewind", 0}}) {
        SCOPED_TRACE(c.name);
        Pane& pane = open(media("slides-5s.mp4"), false);
        pane.engine->viewDidAppear();
        advance(7.0);
        pane.engine->pause();
        pane.engine->setMoviePosition(c.target);
        advance(0.5);
        ASSERT_NEAR(pane.host->drawn.back().position, c.target, 1e-6);
        pane.engine->play();
        advance(2.5);
        EXPECT_NEAR(pane.host->drawn.back().position, c.target, 1e-6) << "still the picture of the seek";
        advance(2.6);
        EXPECT_NEAR(pane.host->drawn.back().position, c.target + 5, 1e-6) << "the next on time";
        pane.engine->viewWillDisappear();
        dropPanes();
    }
}

// A pause that meets a playing seek on its way (just after the slider's release, or while its
// read waits on the network) holds: the pane lands paused with the picture shown, and a seek
// merged into it stays paused.
TEST_F(PlayerEngineLessonTest, APauseDuringASeekHoldsWhenItLands)
{
    struct Case {
        const char* name;
        double pauseAfter;
        bool rewind;
    };
    for (const Case& c : std::vector<Case>{{"before the seek starts", 0.05, false},
                                           {"while its read waits", 0.3, false},
                                           {"then a rewind", 0.3, true}}) {
        SCOPED_TRACE(c.name);
        sim.reset();
        const std::string path = served("lesson-courseware.mp4");
        Pane& pane = open(path, false);
        pane.engine->viewDidAppear();
        advance(1.0);
        ASSERT_TRUE(pane.engine->playing());
        sim->script("files/media/lesson-courseware.mp4", schoolsim::SimScript::stalled());
        pane.engine->setMoviePosition(27.5);
        RunLoop::main().advance(std::chrono::milliseconds(static_cast<int>(c.pauseAfter * 1000)));
        pane.engine->pause();
        if (c.rewind) pane.engine->setMoviePosition(0);
        RunLoop::main().advance(std::chrono::milliseconds(150));
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() >= 1; }));
        sim->releaseStalls();
        pane.host->reports.clear();
        advance(1.0);
        EXPECT_FALSE(pane.engine->playing());
        ASSERT_FALSE(pane.host->reports.empty()) << "the landing reports";
        const double expected = c.rewind ? 0 : 26;   // the keyframe before 27.5
        EXPECT_NEAR(pane.host->reports.back().first, expected, 1e-3);
        EXPECT_NEAR(pane.host->drawn.back().position, expected, 1e-3);
        const size_t drawn = pane.host->drawn.size();
        advance(1.0);
        EXPECT_EQ(pane.host->drawn.size(), drawn) << "stays paused";
        EXPECT_FALSE(pane.engine->playing());
        pane.engine->viewWillDisappear();
        dropPanes();
    }
}

}  // namespace

