// The playback screen's panes with lessons as schools record them, over loopback HTTP: sound
// only through a stall, slides with the teacher's voice, the end rule meeting a seek that
// waits on the network, a recorder that restarted, and sound that starts before the pictures.
#include "PlaybackScreenHarness.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/SampleMedia.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Slider.h"

#include <cmath>
#include <fstream>
#include <initializer_list>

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
    // The teacher pane's slider released at each time of a lesson in 4 s segments: seen and heard
    // within a second each time, from at or before the time within its segment.
    void releaseSliderAtEach(std::initializer_list<double> targets)
    {
        for (double target : targets) {
            SCOPED_TRACE(target);
            const unsigned long long decoded = teacher()->engine().framesDecoded();
            device->takePlayed();
            releaseSliderAt(static_cast<float>(target / screen->duration()));
            ASSERT_TRUE(playFor(1.0, teacher()));
            EXPECT_GT(teacher()->engine().framesDecoded(), decoded);
            const double landed = teacher()->engine().moviePosition() - teacher()->engine().startTime();
            EXPECT_GE(landed, target - 4 - 1e-3) << "from within the time's segment";
            EXPECT_LE(landed, target + 1.0) << "and shown within the second";
            int heard = 0;
            for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
            EXPECT_GE(heard * 0.01, 0.5) << "heard within the second";
            EXPECT_FALSE(spinning(teacher()));
        }
    }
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
// slider and the end rule see the whole 16 s, so the teacher's sound is heard through both parts
// and every picture shown until the end rule stops the lesson 2 s before its real end.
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
    double played = 0;
    for (int i = 0; i < 2000 && screen->playingBoth(); ++i) {
        const unsigned long long ticks = teacher()->engine().tickCounter();
        played = std::max(played, teacher()->engine().moviePosition() - teacher()->engine().startTime());
        ASSERT_TRUE(playFor(0.01, teacher()));
        shown += teacher()->engine().tickCounter() != ticks;
    }
    EXPECT_FALSE(screen->playingBoth()) << "the end rule fired";
    EXPECT_GE(played, 16 - 3.2) << "at the real end";
    EXPECT_LT(played, 16 - 1.0);
    int heard = 0;
    for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
    EXPECT_GE(heard * 0.01, 0.95 * played);
    EXPECT_GE(static_cast<double>(shown), 0.95 * 25 * played) << "every picture shown";
}

// Lessons whose recorder restarted: MPEG-TS of 10 s + 10 s is heard through both parts until the
// end rule stops it 2 s before its real end; in 30 s + 30 s, as MPEG-TS and as HLS, once the
// slider spans the whole lesson, the slider released at 25 s plays the first part (a 440 Hz tone) and at 35 s the second (660 Hz), each from
// its keyframe at or before the time, and released at 55 s the lesson plays on to the end rule at
// its real end.
TEST_F(PlaybackScreenLessonTest, ALessonWhoseClockRestartedEndsAtItsRealEndAndSeeksIntoItsParts)
{
    device->followClock(true);
    auto playUntilTheEndRule = [&](double most) {
        double played = 0;
        for (int i = 0; i < static_cast<int>(most * 100) && screen->playingBoth(); ++i) {
            played = std::max(played, teacher()->engine().moviePosition() - teacher()->engine().startTime());
            if (!playFor(0.01, teacher())) return -1.0;
        }
        return played;
    };
    open("2", urls(Value(media("restart-10s.ts")), Value("")));
    ASSERT_TRUE(opened(*teacher()));
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    device->takePlayed();
    double played = playUntilTheEndRule(25);
    EXPECT_FALSE(screen->playingBoth()) << "the end rule fired";
    EXPECT_GE(played, 20 - 3.2) << "at the real end";
    EXPECT_LT(played, 20 - 1.0);
    int heard = 0;
    for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
    EXPECT_GE(heard * 0.01, 0.95 * played);
    screen->dismiss(false);
    advance(ViewController::kPresentDuration);

    for (const char* clip : {"restart-30s.ts", "hls-restart-30s/clip.m3u8"}) {
        SCOPED_TRACE(clip);
        open("2", urls(Value(media(clip)), Value("")));
        ASSERT_TRUE(opened(*teacher()));
        for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        // Over the network a lesson's parts are looked for beside playback, in real time.
        ASSERT_TRUE(playFor(0.5, teacher()));
        // The look runs in real time at the lowest priority: it is waited for as such, then taken
        // as the packets are read.
        MediaDecoder* decoder = teacher()->engine().decoder();
        ASSERT_NE(decoder, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return decoder->lookSettled(); }, std::chrono::minutes(3)));
        for (int i = 0; i < 1500 && std::fabs(screen->duration() - 60) >= 0.1; ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        EXPECT_NEAR(screen->duration(), 60, 0.1) << "the slider spans the whole lesson";
        struct Case {
            double target;
            double tone;
        };
        for (const Case& c : {Case{25, 440}, Case{35, 660}}) {
            SCOPED_TRACE(c.target);
            releaseSliderAt(static_cast<float>(c.target / screen->duration()));
            ASSERT_TRUE(playFor(0.5, teacher()));
            const double landed = teacher()->engine().moviePosition() - teacher()->engine().startTime();
            device->takePlayed();
            ASSERT_TRUE(playFor(1.0, teacher()));
            const std::vector<float> after = device->takePlayed();
            size_t changes = 0, loud = 0;
            for (size_t i = 2; i < after.size(); i += 2) {
                loud += std::fabs(after[i]) > 1e-4f;
                changes += (after[i] > 0) != (after[i - 2] > 0) && std::fabs(after[i]) > 1e-4f;
            }
            ASSERT_GT(loud, 24000u) << "heard";
            EXPECT_NEAR(static_cast<double>(changes) / 2 / (static_cast<double>(loud) / 48000), c.tone, 20)
                << "the part asked for";
            // The first picture after the seek stood from its keyframe, at most a second before the time.
            EXPECT_LE(landed, c.target + 0.5 + 1e-3);
            EXPECT_GE(landed, c.target - 1.0 - 1e-3);
        }
        releaseSliderAt(static_cast<float>(55 / screen->duration()));
        played = playUntilTheEndRule(10);
        EXPECT_FALSE(screen->playingBoth()) << "the end rule fired";
        EXPECT_GE(played, 60 - 3.2) << "at the real end";
        EXPECT_LT(played, 60 - 1.0);
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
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

// A lesson in fragmented MP4 segments (30 s, B-frames, 4 s segments), the same packed in one file
// and encrypted (the key on the server), and a packed one of two recordings of 12 s whose clock
// starts again at the second: the slider released at 20 s and then at 0 is seen and heard within
// a second each time, from at or before the time within its segment.
TEST_F(PlaybackScreenLessonTest, AFragmentedHlsLessonTakesTheSlider)
{
    device->followClock(true);
    struct Case {
        const char* clip;
        double duration;
    };
    for (const Case& c : std::vector<Case>{{"hls-fmp4/clip.m3u8", 30},
                                           {"hls-fmp4-packed/clip.m3u8", 30},
                                           {"hls-fmp4-keyed/clip.m3u8", 30},
                                           {"hls-fmp4-packed-parts/clip.m3u8", 24}}) {
        SCOPED_TRACE(c.clip);
        open("2", urls(Value(media(c.clip)), Value("")));
        ASSERT_TRUE(opened(*teacher()));
        for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        ASSERT_TRUE(playFor(1.0, teacher()));
        EXPECT_NEAR(screen->duration(), c.duration, 0.1);
        releaseSliderAtEach({20.0, 0.0});
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

// The packed fMP4 lesson with each byte range encrypted on its own (an IV in the playlist, none,
// and the ranges after a clear init section): the slider released at 20, 8 and 0 s is seen and
// heard within a second each time, from at or before the time within its segment.
TEST_F(PlaybackScreenLessonTest, APackedLessonEncryptedRangeByRangeTakesTheSlider)
{
    device->followClock(true);
    for (const char* variant : {"iv", "seq", "clear-init"}) {
        SCOPED_TRACE(variant);
        open("2", urls(Value(media(std::string("hls-fmp4-packed-keyed/") + variant + ".m3u8")), Value("")));
        ASSERT_TRUE(opened(*teacher()));
        for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        ASSERT_TRUE(playFor(1.0, teacher()));
        EXPECT_NEAR(screen->duration(), 30, 0.1);
        releaseSliderAtEach({20.0, 8.0, 0.0});
        EXPECT_TRUE(teacher()->playing());
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

}  // namespace
