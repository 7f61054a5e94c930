// The engine with sound whose clock lies across the MPEG-TS clock's wrap from its pictures': a
// tone 10 s behind its pictures, its clock starting just below the wrap while the pictures' start
// at 1.4 s, is heard as its twin whose clocks start 20 s later (no wrap).
#include "platform/media/player/PlayerEngineFixture.h"

#include <gtest/gtest.h>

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
};

TEST_F(PlayerEngineWrapTest, SoundAcrossTheClocksWrapIsHeardAsWithoutIt)
{
    device->followClock(true);
    const double twin = heardIn("lag-10s.ts", 30);
    ASSERT_GT(twin, 20) << "the clip without the wrap";
    EXPECT_GE(heardIn("lag-10s-wrap.ts", 30), twin - 0.5);
}

}  // namespace
