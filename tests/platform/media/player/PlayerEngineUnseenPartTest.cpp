// Restarted MPEG-TS lessons whose later parts the look across the file cannot see: 2 s of noise
// at a high rate (nearly all the bytes) and 10 s of still colour, then a part of 10 s whose clock
// starts again, or a part of 1.5 s and one of 10 s, in fewer bytes than the look's places lie
// apart. Played over http and from a local file, the duration stays more than the end rule's 3 s
// ahead of the position while input is left to read, so that rule (panes back to the start once
// 1-3 s remain) could only fire at the real end; positions only grow, the lesson ends at its real
// end and is heard whole.
//
// Lessons whose later parts run on in their own clock past where the first part's ends, so that
// the look reads them as the first part's end and tells too short a lesson: 20 s (10 s of noise,
// 10 s of colour), then parts of 0.6 s, 0.6 s and 30 s; and 15 s (6 + 9), then a part of 15 s.
// Seeks forward and back while playing, over http and from the file, land within 2 s of their
// targets in the part that holds them (known by the pictures' width and the tone heard), play on
// from there with sound, and the lesson plays on to its real end; no position passes the duration
// shown or the lesson's real end.
#include "SimHttpServer.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"
#include "platform/media/player/SampleMedia.h"

#include "BuildPaths.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace enginetest;

namespace {

// The end rule's reach: the panes go back to the start once this little or less remains.
constexpr double kEndRuleSeconds = 3;

struct UnseenLesson {
    const char* name;
    double seconds;
};

// 12 s, then a part of 10 s; and twice restarted: a part of 1.5 s, then one of 10 s (the build
// makes them with the sample clips).
std::vector<UnseenLesson> lessons() { return {{"one-restart.ts", 22}, {"two-restarts.ts", 23.5}}; }

std::string unseenLessonFile(const std::string& name) { return sampleMedia("unseen-parts/" + name); }

class PlayerEngineUnseenPartTest : public PlayerEngineFixture {
protected:
    void TearDown() override
    {
        panes.clear();
        for (int i = 0; i < 10; ++i) advance(0.01);
        PlayerEngineFixture::TearDown();
    }

    // The suite's own lesson, served where the simulator's clip of that name would be.
    std::string served(const std::string& name)
    {
        const std::string address = PlayerEngineFixture::served(name);
        std::ifstream file(unseenLessonFile(name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string path = "files/media/" + name;
        sim->script(path, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t")).always()));
        return address;
    }

    // Plays the lesson through: the duration stays clear of the end rule until its real end,
    // positions only grow, and it is heard whole.
    void expectPlayedWhole(const std::string& address, double seconds)
    {
        device->takePlayed();
        Pane& pane = open(address);
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        for (int i = 0; i < (seconds + 10) * 10 && pane.engine->playing(); ++i) {
            advance(0.1);
            // The look beside playback runs in real time: it is waited for once, early on.
            if (i == 10) {
                ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); },
                                                      hangGuard(std::chrono::minutes(2))));
            }
        }
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        const auto& reports = pane.host->reports;
        ASSERT_FALSE(reports.empty());
        for (size_t i = 0; i < reports.size(); ++i) {
            const auto [position, duration] = reports[i];
            if (i > 0) {
                ASSERT_GE(position, reports[i - 1].first - 1e-6) << "report " << i << " goes back";
            }
            if (duration - position <= kEndRuleSeconds) {
                ASSERT_GE(position, seconds - kEndRuleSeconds - 0.5)
                    << "the end rule could fire at " << position << " of a duration of " << duration;
            }
        }
        EXPECT_NEAR(reports.back().first, seconds, 0.3) << "ends at the real end";
        EXPECT_NEAR(reports.back().second, seconds, 0.3) << "the whole lesson's duration";
        int heard = 0;
        for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
        EXPECT_GE(heard * 0.01, 0.95 * seconds) << "heard";
        panes.clear();
        advance(0.1);
    }

    // The lesson played over http and from its file.
    void expectPlayedWholeBothWays(const UnseenLesson& lesson)
    {
        device->followClock(true);
        SCOPED_TRACE(lesson.name);
        ASSERT_TRUE(std::filesystem::exists(unseenLessonFile(lesson.name))) << "the lesson was made";
        for (bool network : {true, false}) {
            SCOPED_TRACE(network ? "over http" : "from a file");
            expectPlayedWhole(network ? served(lesson.name) : unseenLessonFile(lesson.name), lesson.seconds);
            if (HasFatalFailure()) return;
        }
    }
};

// Each lesson its own test, so that each plays two lessons' time within its limit.
TEST_F(PlayerEngineUnseenPartTest, TheLessonRestartedOnceEndsAtItsRealEndOverHttpAndFromAFile)
{
    expectPlayedWholeBothWays(lessons()[0]);
}

TEST_F(PlayerEngineUnseenPartTest, TheLessonRestartedTwiceEndsAtItsRealEndOverHttpAndFromAFile)
{
    expectPlayedWholeBothWays(lessons()[1]);
}

// A part of a lesson by played time: its pictures' width and its tone.
struct PlayedPart {
    double from, to;
    int width;
    double tone;
};

struct SeekLesson {
    const char* name;
    double seconds;
    std::vector<PlayedPart> parts;
    // Forward and back, the last one near the end, from where the lesson plays on to its end.
    std::vector<double> seeks;
};

std::vector<SeekLesson> seekLessons()
{
    return {{"short-parts-long-last.ts",
             51.2,
             {{0, 20, 208, 440}, {20, 20.6, 160, 550}, {20.6, 21.2, 176, 660}, {21.2, 51.2, 224, 880}},
             {40, 21, 35, 10, 46}},
            {"noise-then-long.ts", 30, {{0, 15, 208, 440}, {15, 30, 224, 880}}, {20, 11, 25, 3, 26}}};
}

const PlayedPart& partAt(const SeekLesson& lesson, double played)
{
    for (const PlayedPart& part : lesson.parts)
        if (played < part.to) return part;
    return lesson.parts.back();
}

class PlayerEngineUnseenPartSeekTest : public PlayerEngineUnseenPartTest,
                                       public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    const SeekLesson& lesson() const
    {
        static const std::vector<SeekLesson> all = seekLessons();
        return all[static_cast<size_t>(std::get<0>(GetParam()))];
    }
    bool overHttp() const { return std::get<1>(GetParam()); }
    double played(Pane& pane) { return pane.engine->moviePosition() - pane.engine->startTime(); }

    size_t drawnAfter(Pane& pane, size_t before)
    {
        for (int i = 0; i < 3000 && pane.host->drawn.size() == before; ++i) advance(0.01);
        return pane.host->drawn.size();
    }

    // Whether pictures of that width lie within 2 s of the target (a part of 0.6 s may be passed).
    bool widthNear(int width, double target) const
    {
        for (const PlayedPart& part : lesson().parts)
            if (part.width == width && part.from <= target + 2 && part.to >= target - 2) return true;
        return false;
    }

    // No position shown lies past the duration shown, nor past the lesson's real end.
    void expectReportsWithin(Pane& pane, size_t from)
    {
        for (size_t i = from; i < pane.host->reports.size(); ++i) {
            const auto [position, duration] = pane.host->reports[i];
            ASSERT_LE(position, duration + 1e-6) << "report " << i;
            ASSERT_LE(position, lesson().seconds + 0.1) << "report " << i;
        }
    }

    // Seeks there while playing: the first picture after it lies within 2 s of the target in its
    // part, and 3 s later the pane plays on from there, the part's tone heard.
    void seekAndCheck(Pane& pane, double target)
    {
        SCOPED_TRACE(testing::Message() << "seek to " << target);
        const size_t reported = pane.host->reports.size();
        RecordingHost::Drawn landed;
        ASSERT_TRUE(seekToFirstPicture(pane, target, &landed)) << "a picture after the seek";
        EXPECT_TRUE(widthNear(landed.width, target)) << "the part that holds the target: " << landed.width;
        EXPECT_NEAR(landed.position - pane.engine->startTime(), target, 2.0) << "where it landed";
        device->takePlayed();
        advance(3.0);
        EXPECT_TRUE(pane.engine->playing()) << "plays on";
        EXPECT_GT(played(pane), target + 1) << "from where it landed";
        const HeardTone heard = heardTone(device->takePlayed());
        EXPECT_GE(heard.seconds, 0.8 * 3.0) << "heard";
        const PlayedPart& part = partAt(lesson(), target + 1.5);
        EXPECT_NEAR(heard.tone, part.tone, 0.1 * part.tone) << "the part's tone";
        EXPECT_EQ(pane.host->drawn.back().width, part.width);
        expectReportsWithin(pane, reported);
    }
};

TEST_P(PlayerEngineUnseenPartSeekTest, SeeksLandInThePartThatHoldsTheirTargetAndPlayOnToTheEnd)
{
    device->followClock(true);
    ASSERT_TRUE(std::filesystem::exists(unseenLessonFile(lesson().name))) << "the lesson was made";
    Pane& pane = open(overHttp() ? served(lesson().name) : unseenLessonFile(lesson().name));
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    pane.engine->viewDidAppear();
    ASSERT_GT(drawnAfter(pane, 0), 0u) << "a first picture";
    // The look beside playback runs in real time: its (mistaken) result is taken before the seeks.
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); },
                                          hangGuard(std::chrono::minutes(2))));
    advance(1.0);
    for (double target : lesson().seeks) {
        seekAndCheck(pane, target);
        if (HasFatalFailure()) return;
    }
    // On from the last seek to the real end.
    const size_t reported = pane.host->reports.size();
    for (int i = 0; i < 150 && pane.engine->playing(); ++i) advance(0.1);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_GE(pane.host->reports.back().first, lesson().seconds - 1.5) << "ends at the real end";
    expectReportsWithin(pane, reported);
}

INSTANTIATE_TEST_SUITE_P(Lessons, PlayerEngineUnseenPartSeekTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "ShortPartsLongLast" : "NoiseThenLong") +
                                    (std::get<1>(info.param) ? "OverHttp" : "FromAFile");
                         });

}  // namespace
