// Lessons whose recorder restarted, the later part small in bytes beside the rest, through the
// playback screen over loopback HTTP: 20 s (padded to 4 Mbit/s) + 12 s, and 30 s + 1.5 s + 30 s
// (the long parts padded to 1 Mbit/s). Each is heard through, its position only grows, and the
// end rule stops it at its real end (1-3 s before it), never at a part's.
#include "PlaybackScreenHarness.h"
#include "platform/media/player/HeardSound.h"

using namespace platform;
using namespace playback_test;

namespace {

class PlaybackScreenRestartTest : public PlaybackScreenHarness {
protected:
    void TearDown() override
    {
        device->followClock(false);
        PlaybackScreenHarness::TearDown();
    }
};

TEST_F(PlaybackScreenRestartTest, ASmallLaterPartIsPlayedAndTheEndRuleWaitsForTheRealEnd)
{
    struct Lesson {
        const char* clip;
        double seconds;
    };
    device->followClock(true);
    for (const Lesson& lesson : {Lesson{"restart-big-small.ts", 32}, Lesson{"restart-short-middle.ts", 61.5}}) {
        SCOPED_TRACE(lesson.clip);
        open("2", urls(Value(media(lesson.clip)), Value("")));
        ASSERT_TRUE(opened(*teacher()));
        for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        ASSERT_TRUE(teacher()->playing());
        device->takePlayed();
        double played = 0, last = -1e9;
        for (int i = 0; i < static_cast<int>((lesson.seconds + 5) * 100) && screen->playingBoth(); ++i) {
            const double now = teacher()->engine().moviePosition() - teacher()->engine().startTime();
            ASSERT_GE(now, last - 1e-6) << "the position goes back";
            last = now;
            played = std::max(played, now);
            ASSERT_TRUE(playFor(0.01, teacher()));
        }
        EXPECT_FALSE(screen->playingBoth()) << "the end rule fired";
        EXPECT_GE(played, lesson.seconds - 3.2) << "at the real end";
        EXPECT_LT(played, lesson.seconds - 1.0);
        int heard = 0;
        for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
        EXPECT_GE(heard * 0.01, 0.95 * played);
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

}  // namespace
