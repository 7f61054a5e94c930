// HLS lessons of fragmented MP4 (an init section, .m4s segments): a 30 s lesson in 4 s segments
// with B-frames seeks as TS segments do, and three recordings of 10, 14 and 10 s, each with its
// own init section and its clock starting again, play whole as one lesson of 34 s.
#include "PlayerEngineFixture.h"
#include "platform/media/player/HeardSound.h"

using namespace enginetest;

namespace {

// The lesson's segments last 4 s: a seek lands within the one that holds its time.
constexpr double kSegment = 4;

class PlayerEngineFragmentedHlsTest : public PlayerEngineFixture {
protected:
    static double heardTenMsBlocks(const std::vector<float>& played)
    {
        int heard = 0;
        for (float peak : heardBlockPeaks(played)) heard += peak > 0.01f;
        return heard * 0.01;
    }
};

// Playing, a seek to 20 s and then one to 0 are each shown and heard within a second, landing at
// or before the time within its segment, and the lesson plays on from there.
TEST_F(PlayerEngineFragmentedHlsTest, ASeekIsShownAndHeardWithinASecond)
{
    device->followClock(true);
    Pane& pane = open(media("hls-fmp4/clip.m3u8"));
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    EXPECT_NEAR(pane.engine->duration(), 30, 0.1);
    pane.engine->viewDidAppear();
    advance(1.5);
    for (double target : {20.0, 0.0}) {
        SCOPED_TRACE(target);
        const size_t before = pane.host->drawn.size();
        device->takePlayed();
        pane.engine->setMoviePosition(target);
        advance(1.0);
        ASSERT_GT(pane.host->drawn.size(), before) << "a picture within a second";
        const double landed = pane.host->drawn[before].position - pane.engine->startTime();
        EXPECT_LE(landed, target + 1e-3);
        EXPECT_GE(landed, target - kSegment - 1e-3);
        EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 0.5) << "heard within a second";
        advance(2.0);
        EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 1.9) << "and on";
        EXPECT_GT(pane.engine->moviePosition() - pane.engine->startTime(), landed + 1.5) << "plays on";
        EXPECT_FALSE(pane.host->spinning);
    }
}

// Each part's first segment is shown and heard as the rest: all 850 pictures (34 s at 25 a
// second) and at least 33.8 s of sound, the positions growing to the lesson's end.
TEST_F(PlayerEngineFragmentedHlsTest, PartsWithTheirOwnInitSectionsPlayWhole)
{
    device->followClock(true);
    device->takePlayed();
    Pane& pane = open(media("hls-fmp4-parts/clip.m3u8"));
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    EXPECT_NEAR(pane.engine->duration(), 34, 0.1);
    pane.engine->viewDidAppear();
    for (int i = 0; i < 400 && pane.engine->playing(); ++i) advance(0.1);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    EXPECT_GE(pane.host->drawn.size(), 850u) << "every picture shown";
    for (size_t i = 1; i < pane.host->drawn.size(); ++i)
        ASSERT_GT(pane.host->drawn[i].position, pane.host->drawn[i - 1].position) << "picture " << i;
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.back().first, 34, 0.2) << "ends at the real end";
    EXPECT_GE(heardTenMsBlocks(device->takePlayed()), 33.8);
}

}  // namespace
