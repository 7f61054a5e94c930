// Lessons whose recorder restarted (the clock starts again for the second part): MPEG-TS of
// 10 s + 10 s and 30 s + 30 s joined end to end, HLS of 30 s + 30 s and of 8 s + 8 s (its second
// part's clock going on 3 s after the first's end) with a discontinuity. Played
// time runs on across the restart: the duration is the whole lesson's, positions only grow, and a
// seek lands in the part its time names. The first part sounds a 440 Hz tone, the second 660 Hz.
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace enginetest;

namespace {

constexpr double kFirstTone = 440;
constexpr double kSecondTone = 660;
// The clips' keyframes come every second.
constexpr double kKeyframeInterval = 1.0;

// The frequency of the left channel's tone, from its sign changes where it is heard.
double toneFrequency(const std::vector<float>& played)
{
    size_t changes = 0, heard = 0;
    float previous = 0;
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        const float sample = played[i];
        if (std::fabs(sample) < 1e-4f) continue;
        ++heard;
        if ((sample > 0) != (previous > 0) && previous != 0) ++changes;
        previous = sample;
    }
    return heard ? static_cast<double>(changes) / 2 / (static_cast<double>(heard) / 48000) : 0;
}

double heardTenMsBlocks(const std::vector<float>& played)
{
    int heard = 0;
    for (float peak : heardBlockPeaks(played)) heard += peak > 0.01f;
    return heard * 0.01;
}

class PlayerEngineRestartTest : public PlayerEngineFixture {
protected:
    void playToTheEnd(Pane& pane, double most)
    {
        for (int i = 0; i < static_cast<int>(most * 10) && pane.engine->playing(); ++i) advance(0.1);
    }
};

struct Lesson {
    const char* name;
    const char* clip;
    double seconds;
};

class PlayerEngineRestartPlayTest : public PlayerEngineRestartTest, public ::testing::WithParamInterface<Lesson> {};

// Played through, the lesson lasts as long as both parts, its position only grows, it ends at its
// real end and is heard whole.
TEST_P(PlayerEngineRestartPlayTest, PlayedTimeRunsOnAcrossTheRestart)
{
    const Lesson& lesson = GetParam();
    device->followClock(true);
    device->takePlayed();
    Pane& pane = open(media(lesson.clip));
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    EXPECT_NEAR(pane.engine->duration(), lesson.seconds, 0.1) << "the whole lesson";
    pane.engine->viewDidAppear();
    playToTheEnd(pane, lesson.seconds + 5);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    const auto& reports = pane.host->reports;
    ASSERT_FALSE(reports.empty());
    for (size_t i = 1; i < reports.size(); ++i)
        ASSERT_GE(reports[i].first, reports[i - 1].first - 1e-6) << "report " << i << " goes back";
    EXPECT_NEAR(reports.back().first, lesson.seconds, 0.2) << "ends at the real end";
    EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 0.95 * lesson.seconds);
}

// TsBigThenSmall: 20 s at 4 Mbit/s then 12 s, the second part within the file's last 2 % of
// bytes, and the clock at the file's end as the container gives it (the latest read there) the
// first part's. HlsPausedBetween: 8 s + 8 s whose second part's clock goes on 3 s after the first's end; the
// playlist's time, which has no gap, is the lesson's.
INSTANTIATE_TEST_SUITE_P(Lessons, PlayerEngineRestartPlayTest,
                         ::testing::Values(Lesson{"Ts10And10", "restart-10s.ts", 20},
                                           Lesson{"Ts30And30", "restart-30s.ts", 60},
                                           Lesson{"TsBigThenSmall", "restart-big-small.ts", 32},
                                           Lesson{"Hls30And30", "hls-restart-30s/clip.m3u8", 60},
                                           Lesson{"HlsPausedBetween", "hls-restart-gap/clip.m3u8", 16}),
                         [](const ::testing::TestParamInfo<Lesson>& info) { return std::string(info.param.name); });

// MPEG-TS: a seek to 25 s lands in the first part and one to 35 s in the second, at the keyframe
// at or before the time, and plays on from there; a seek to 57 s plays to the real end.
TEST_F(PlayerEngineRestartTest, ASeekLandsInThePartItsTimeNames)
{
    device->followClock(true);
    struct Case {
        double target;
        double tone;
    };
    for (const char* clip : {"restart-30s.ts", "hls-restart-30s/clip.m3u8"}) {
        SCOPED_TRACE(clip);
        Pane& pane = open(media(clip));
        pane.engine->viewDidAppear();
        advance(1.0);
        for (const Case& c : {Case{25, kFirstTone}, Case{35, kSecondTone}, Case{5, kFirstTone}, Case{50, kSecondTone}}) {
            SCOPED_TRACE(c.target);
            const size_t before = pane.host->drawn.size();
            pane.engine->setMoviePosition(c.target);
            advance(0.5);
            device->takePlayed();
            ASSERT_GT(pane.host->drawn.size(), before);
            const double landed = pane.host->drawn[before].position - pane.engine->startTime();
            EXPECT_LE(landed, c.target + 1e-3);
            EXPECT_GE(landed, c.target - kKeyframeInterval - 1e-3);
            advance(2.0);
            EXPECT_NEAR(toneFrequency(device->takePlayed()), c.tone, 20) << "heard in its part";
            EXPECT_NEAR(pane.engine->moviePosition() - pane.engine->startTime(), landed + 2.4, 0.3)
                << "played time runs on from where it landed";
        }
        pane.engine->setMoviePosition(57);
        advance(0.5);
        playToTheEnd(pane, 10);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        EXPECT_NEAR(pane.host->reports.back().first, 60, 0.2) << "ends at the real end";
        dropPanes();
    }
}

}  // namespace
