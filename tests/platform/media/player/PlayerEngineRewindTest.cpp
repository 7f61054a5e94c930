// A seek to 0, playing or paused (the end rule's rewind), lands at the lesson's first picture
// and first sound in every container: HLS in 2 s segments, MPEG-TS and mp4.
#include "PlayerEngineFixture.h"
#include "platform/media/player/HeardSound.h"

using namespace enginetest;

namespace {

class PlayerEngineRewindTest : public PlayerEngineFixture {};

TEST_F(PlayerEngineRewindTest, ASeekToZeroShowsTheFirstPictureAndIsHeardFromTheFirstSecond)
{
    device->followClock(true);
    for (const char* clip : {"hls-loud-start/clip.m3u8", "loud-start.ts", "loud-start.mp4"}) {
        for (bool playing : {true, false}) {
            SCOPED_TRACE(std::string(clip) + (playing ? ", playing" : ", paused then played"));
            dropPanes();
            Pane& pane = open(media(clip));
            ASSERT_TRUE(pane.engine->hasDecoder());
            pane.engine->play();
            advance(4.5);
            ASSERT_GT(pane.engine->moviePosition() - pane.engine->startTime(), 3.5);
            if (!playing) pane.engine->pause();
            const size_t before = pane.host->drawn.size();
            device->takePlayed();
            pane.engine->updatePosition(0, playing);
            if (!playing) {
                // The still picture, then play from it.
                advance(0.3);
                device->takePlayed();
                pane.engine->play();
            }
            advance(2.0);
            ASSERT_GT(pane.host->drawn.size(), before);
            EXPECT_NEAR(pane.host->drawn[before].position, pane.engine->startTime(), 0.05) << "the first picture";
            expectFirstSecondHeardFromItsStart(heardBlockPeaks(device->takePlayed()));
        }
    }
}

}  // namespace
