// The engine with sound whose clock lies across the MPEG-TS clock's wrap from its pictures': a
// tone 10 s behind its pictures, its clock starting just below the wrap while the pictures' start
// at 1.4 s, is heard as its twin whose clocks start 20 s later (no wrap), and lasts as long.
#include "SimHttpServer.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using namespace enginetest;

namespace {

class PlayerEngineWrapTest : public PlayerEngineFixture {
protected:
    double heardIn(const std::string& clip, double seconds)
    {
        device->takePlayed();
        Pane& pane = open(media(clip));
        EXPECT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        for (int i = 0; i < static_cast<int>(seconds * 100) && pane.engine->playing(); ++i) advance(0.01);
        dropPanes();
        return heardSeconds(device->takePlayed());
    }

    // The durations the pane gives over 45 s of play from its open: read at every step and
    // reported; and the position reached.
    struct Played {
        std::vector<double> durations;
        double reached = 0;
    };
    Played play(const std::string& path)
    {
        Played played;
        Pane& pane = open(path);
        EXPECT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio()) << path;
        played.durations.push_back(pane.engine->duration());
        pane.engine->viewDidAppear();
        for (int i = 0; i < 4500; ++i) {
            advance(0.01);
            played.durations.push_back(pane.engine->duration());
        }
        for (const auto& report : pane.host->reports) played.durations.push_back(report.second);
        played.reached = pane.engine->moviePosition() - pane.engine->startTime();
        dropPanes();
        return played;
    }

    void TearDown() override
    {
        PlayerEngineFixture::TearDown();
        if (sim) sim->stop();
    }

    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

TEST_F(PlayerEngineWrapTest, SoundAcrossTheClocksWrapIsHeardAsWithoutIt)
{
    device->followClock(true);
    const double twin = heardIn("lag-10s.ts", 30);
    ASSERT_GT(twin, 20) << "the clip without the wrap";
    EXPECT_GE(heardIn("lag-10s-wrap.ts", 30), twin - 0.5);
}

// Tones 10 s and 30 s behind their pictures, from a file and from a server: the clip whose sound's
// clock lies across the wrap from its pictures' lasts as its twin does (the container's span, from
// the sound's start to the pictures' end) all through its play, never a day.
TEST_F(PlayerEngineWrapTest, AClipAcrossTheClocksWrapLastsAsItsTwinAllThroughItsPlay)
{
    device->followClock(true);
    sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
    ASSERT_TRUE(sim->start("127.0.0.1", 0));
    struct Case {
        const char* clip;
        double seconds;
    };
    for (const Case& c : {Case{"lag-10s", 50.02}, Case{"lag-30s", 70.02}}) {
        for (bool network : {false, true}) {
            auto pathOf = [&](const std::string& clip) {
                return network ? sim->baseUrl() + "files/media/" + clip : media(clip);
            };
            SCOPED_TRACE(std::string(c.clip) + (network ? " over http" : " from a file"));
            const Played twin = play(pathOf(std::string(c.clip) + ".ts"));
            const double seconds = twin.durations.back();
            ASSERT_NEAR(seconds, c.seconds, 0.05) << "the clip without the wrap";
            for (double duration : twin.durations) ASSERT_NEAR(duration, seconds, 0.04);
            const Played wrapped = play(pathOf(std::string(c.clip) + "-wrap.ts"));
            EXPECT_NEAR(wrapped.reached, twin.reached, 0.05) << "played as far";
            for (double duration : wrapped.durations)
                ASSERT_NEAR(duration, seconds, 0.04) << "within a picture of its twin's";
        }
    }
}

}  // namespace
