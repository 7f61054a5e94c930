// The playback screen's panes with lessons as schools record them, over loopback HTTP: sound
// only through a stall, slides with the teacher's voice, the end rule meeting a seek that
// waits on the network, a recorder that restarted, and sound that starts before the pictures.
#include "PlaybackScreenHarness.h"
#include "platform/media/HeardSound.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/SampleMedia.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Slider.h"

#include <cmath>
#include <fstream>

using namespace platform;
using namespace playback_test;

namespace {

class PlaybackScreenLessonTest : public PlaybackScreenHarness {
protected:
    void TearDown() override
    {
        sim().http().releaseStalls();
        device->followClock(false);
        PlaybackScreenHarness::TearDown();
    }
    void releaseSliderAt(float value)
    {
        screen->progressSlider()->setValue(value);
        screen->progressDidChange(*screen->progressSlider());
    }
    static bool spinning(PlaybackPane* pane) { return pane->activityIndicatorView()->isAnimating(); }
};

TEST_F(PlaybackScreenLessonTest, SoundOnlyPanePlaysOnAfterAStallAndTakesTheSlider)
{
    device->followClock(true);
    for (const char* clip : {"tone.mp3", "tone.m4a"}) {
        SCOPED_TRACE(clip);
        std::ifstream file(sampleMedia(clip), std::ios::binary | std::ios::ate);
        const size_t size = static_cast<size_t>(file.tellg());
        sim().http().clearScripts();
        sim().http().script(std::string("files/media/") + clip, schoolsim::SimScript::partialThenStall(size * 15 / 100));
        open("2", urls(Value(media(clip)), Value("")));
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(teacher()->engine().hasAudio());
        for (int i = 0; i < 10 && !(teacher()->playing() && spinning(teacher())); ++i) ASSERT_TRUE(playFor(1.0, teacher()));
        ASSERT_TRUE(spinning(teacher())) << "the stall starves it";

        sim().http().releaseStalls();
        // The rest comes in real time: time moves once each read has its bytes.
        for (int i = 0; i < 300 && spinning(teacher()); ++i) {
            ASSERT_TRUE(pumpUntil([&] { return !teacher()->engine().decoder()->stalledInRead(); }));
            ASSERT_TRUE(playFor(0.01, teacher()));
        }
        EXPECT_FALSE(spinning(teacher())) << "plays on within 3 s of the release";

        HudToast::shared().hide();
        releaseSliderAt(0.5f);
        EXPECT_FALSE(HudToast::shared().isShowing()) << "the release is taken";
        for (int i = 0; i < 30 && std::fabs(teacher()->engine().moviePosition() - 15) > 1; ++i)
            ASSERT_TRUE(playFor(0.1, teacher()));
        EXPECT_NEAR(teacher()->engine().moviePosition(), 15, 1);
        EXPECT_TRUE(teacher()->playing());
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

// Type "3": the upper pane plays the courseware, slides with the teacher's voice. Until the end
// rule stops it 2 s before the end, the voice is heard throughout and each slide is up at its time.
TEST_F(PlaybackScreenLessonTest, SlidesWithTheTeachersVoiceAreHeard)
{
    device->followClock(true);
    struct Case {
        const char* clip;
        double every;
    };
    for (const Case& c : std::vector<Case>{{"slides-5s-tone.mp4", 5}, {"slides-1s-tone.mp4", 1}}) {
        SCOPED_TRACE(c.clip);
        sim().http().clearScripts();
        open("3", urls(Value(media("lesson-teacher.mp4")), Value(media(c.clip))));
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(teacher()->engine().audioEnabled());
        for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        ASSERT_TRUE(teacher()->playing());
        device->takePlayed();
        // Halfway through each slide, that slide is up.
        const double span = 17;
        for (double at = c.every / 2; at < span; at += c.every) {
            ASSERT_TRUE(playFor(at == c.every / 2 ? at + 0.1 : c.every, teacher()));
            EXPECT_NEAR(teacher()->engine().moviePosition(), at - c.every / 2, 1e-3) << at;
        }
        const std::vector<float> played = device->takePlayed();
        const size_t block = 960;
        size_t heard = 0, blocks = 0;
        for (size_t from = 0; from + block <= played.size(); from += block, ++blocks) {
            bool loud = false;
            for (size_t i = from; i < from + block && !loud; ++i) loud = std::fabs(played[i]) > 0.01f;
            heard += loud;
        }
        ASSERT_GT(blocks, 1000u);
        EXPECT_GE(static_cast<double>(heard) / blocks, 0.95) << heard << " of " << blocks << " blocks heard";
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

// The slider released 2.5 s before the end while the courseware's read of that place is held:
// the end rule pauses and rewinds both panes, and the courseware pane stays paused at 0 when
// its read comes.
TEST_F(PlaybackScreenLessonTest, TheEndRuleStopsAPaneWhoseSeekWaitsOnTheNetwork)
{
    open("4", lessonUrls());
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(opened(*courseware()));
    ASSERT_TRUE(playFor(2.2));
    ASSERT_TRUE(teacher()->playing() && courseware()->playing());
    const double duration = screen->duration();
    ASSERT_GT(duration, 29);

    sim().http().script("files/media/lesson-courseware.mp4", schoolsim::SimScript::stalled());
    releaseSliderAt(static_cast<float>((duration - 2.5) / duration));
    ASSERT_TRUE(playFor(0.2, teacher()));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("files/media/lesson-courseware.mp4") >= 1; }));
    for (int i = 0; i < 300 && screen->playingBoth(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_FALSE(screen->playingBoth()) << "the end rule has fired";

    sim().http().releaseStalls();
    ASSERT_TRUE(playFor(1.0));
    for (PlaybackPane* pane : {teacher(), courseware()}) {
        EXPECT_FALSE(pane->playing());
        EXPECT_LT(pane->engine().moviePosition(), 0.5);
    }
    ASSERT_TRUE(playFor(2.0));
    for (PlaybackPane* pane : {teacher(), courseware()}) {
        EXPECT_FALSE(pane->playing()) << "still paused";
        EXPECT_LT(pane->engine().moviePosition(), 0.5);
    }
}

// A lesson whose recorder restarted (HLS with a discontinuity: its clock goes back 8 s in): the
// teacher's sound is heard through both parts and every picture is shown.
TEST_F(PlaybackScreenLessonTest, SoundIsHeardThroughAClockThatGoesBack)
{
    device->followClock(true);
    open("2", urls(Value(media("hls-restart/clip.m3u8")), Value("")));
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(teacher()->engine().hasAudio());
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(teacher()->playing());
    device->takePlayed();
    size_t shown = 0;
    for (int i = 0; i < 2000 && teacher()->playing(); ++i) {
        const unsigned long long ticks = teacher()->engine().tickCounter();
        ASSERT_TRUE(playFor(0.01, teacher()));
        shown += teacher()->engine().tickCounter() != ticks;
    }
    EXPECT_FALSE(teacher()->playing()) << "ended";
    int heard = 0;
    for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
    EXPECT_GE(heard * 0.01, 0.95 * 16);
    EXPECT_GE(shown, 400u) << "every picture shown";
}

// Pictures that start 1 s after the sound: the pane with the sound, started by play (type "2",
// the teacher pane) or by a seek to 0 (type "4" without a teacher video, the courseware pane),
// is heard from the sound's first 0.1 s, and its position starts at 0.
TEST_F(PlaybackScreenLessonTest, SoundBeforeTheFirstPictureIsHeard)
{
    device->followClock(true);
    for (const char* type : {"2", "4"}) {
        SCOPED_TRACE(type);
        const bool teacherPane = std::string(type) == "2";
        const Value clip(media("sound-first.mp4"));
        device->takePlayed();
        open(type, teacherPane ? urls(clip, Value("")) : urls(Value(""), clip));
        PlaybackPane* pane = teacherPane ? teacher() : courseware();
        ASSERT_TRUE(pane);
        ASSERT_TRUE(opened(*pane));
        ASSERT_TRUE(pane->engine().audioEnabled());
        ASSERT_TRUE(playFor(3.0, pane));
        const std::vector<float> peaks = heardBlockPeaks(device->takePlayed());
        expectFirstSecondHeardFromItsStart(peaks);
        if (HasFatalFailure()) return;
        EXPECT_GE(pane->engine().moviePosition() - pane->engine().startTime(), 0);
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

}  // namespace
