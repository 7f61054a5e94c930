// The engine with recordings whose clock does not run plainly from 0: a clock that restarts on
// the way, pictures that stop while the sound goes on, sound that starts before the pictures,
// and a clock that starts below zero.
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace enginetest;

namespace {

// What a pane may hold of decoded sound in bytes, whatever its stream holds.
constexpr size_t kMostQueuedSoundBytes = 1 << 20;

double spanHeardSeconds(const std::vector<float>& played)
{
    int heard = 0;
    for (float peak : heardBlockPeaks(played)) heard += peak > 0.01f;
    return heard * 0.01;
}

// The longest run of silent 10 ms blocks between the first block heard and the last, in seconds.
double longestSilence(const std::vector<float>& played)
{
    const std::vector<float> peaks = heardBlockPeaks(played);
    size_t first = 0, last = peaks.size();
    while (first < last && peaks[first] <= 0.01f) ++first;
    while (last > first && peaks[last - 1] <= 0.01f) --last;
    int longest = 0, run = 0;
    for (size_t i = first; i < last; ++i) {
        run = peaks[i] <= 0.01f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest * 0.01;
}

size_t spanDecodedPictures(const std::string& path)
{
    MediaDecoder decoder;
    decoder.setAudioFormat(48000, 2);
    size_t pictures = 0;
    if (!decoder.openFile(path)) return 0;
    for (int guard = 0; guard < 100000 && !decoder.isEOF(); ++guard)
        for (auto& frame : decoder.decodeFrames(0.1)) pictures += frame->type == MovieFrameType::Video;
    return pictures;
}

class PlayerEngineSpanTest : public PlayerEngineFixture {
protected:
    // Plays the pane until it ends by itself (at most the given seconds).
    void playToTheEnd(Pane& pane, double most)
    {
        for (int i = 0; i < static_cast<int>(most * 10) && pane.engine->playing(); ++i) advance(0.1);
    }
};

// A recorder that restarted: the clock goes back at the restart. The sound is heard through both
// parts with no silence over 0.1 s around the restart, and every picture is shown.
TEST_F(PlayerEngineSpanTest, SoundIsHeardThroughAClockThatGoesBack)
{
    device->followClock(true);
    for (const char* clip : {"hls-restart/clip.m3u8", "restart-10s.ts", "restart-30s.ts"}) {
        SCOPED_TRACE(clip);
        const double sound = decodedSound(media(clip)).seconds;
        const size_t pictures = spanDecodedPictures(media(clip));
        ASSERT_GT(sound, 15);
        device->takePlayed();
        Pane& pane = open(media(clip));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        playToTheEnd(pane, sound + 5);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        const std::vector<float> played = device->takePlayed();
        EXPECT_GE(spanHeardSeconds(played), 0.95 * sound);
        EXPECT_LE(longestSilence(played), 0.1 + 1e-9);
        EXPECT_EQ(pane.host->drawn.size(), pictures) << "every picture shown";
        dropPanes();
    }
}

// The sound's clock alone jumping back, or forward, by 8 s halfway (the pictures' running on at
// the same place in the file): the sound is heard whole.
TEST_F(PlayerEngineSpanTest, SoundWhoseClockAloneJumpsIsHeardWhole)
{
    device->followClock(true);
    for (const char* clip : {"sound-jump-back.ts", "sound-jump-forward.ts"}) {
        SCOPED_TRACE(clip);
        const double sound = decodedSound(media(clip)).seconds;
        ASSERT_GT(sound, 19);
        device->takePlayed();
        Pane& pane = open(media(clip));
        pane.engine->viewDidAppear();
        playToTheEnd(pane, sound + 5);
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        EXPECT_GE(heardSeconds(device->takePlayed()), sound - 0.2);
        dropPanes();
    }
}

// The pictures' clock alone jumping 6 s forward at 6 s (a capture paused while the narration went
// on), a white picture and a 40 ms tone at each whole second: after the jump, each white
// picture is heard with its tone as before it.
TEST_F(PlayerEngineSpanTest, PicturesWhoseClockAloneJumpsKeepTheirSound)
{
    device->followClock(true);
    Pane& pane = open(media("picture-pause.ts"));
    pane.engine->viewDidAppear();
    playToTheEnd(pane, 20);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    const auto& drawn = pane.host->drawn;
    ASSERT_EQ(drawn.size(), 350u) << "every picture shown";
    const std::vector<float> played = device->takePlayed();
    for (int second = 7; second < 14; ++second) {
        const double flashClock = drawn[static_cast<size_t>(second) * 25].clock;
        size_t toneAt = played.size();
        for (size_t i = static_cast<size_t>(std::max(0.0, flashClock - 0.5) * 48000) * 2; i < played.size(); ++i)
            if (std::fabs(played[i]) > 0.05f) {
                toneAt = i;
                break;
            }
        // Within 0.1 s, and one picture and one pull of the output.
        EXPECT_NEAR(static_cast<double>(toneAt / 2) / 48000, flashClock, 0.1 + 0.04 + 0.01) << "second " << second;
    }
}

// Pictures that stop for 10 s while the sound goes on: the sound read meanwhile runs ahead of
// the pictures, and what the pane holds of it stays within the bound.
TEST_F(PlayerEngineSpanTest, SoundReadAheadOfThePicturesStaysWithinItsBound)
{
    device->followClock(true);
    const std::string clip = media("picture-gap.ts");
    const size_t pictures = spanDecodedPictures(clip);
    Pane& pane = open(clip);
    pane.engine->viewDidAppear();
    double mostSeconds = 0;
    size_t mostBytes = 0;
    for (int i = 0; i < 2500 && pane.engine->playing(); ++i) {
        advance(0.01);
        mostSeconds = std::max(mostSeconds, pane.engine->queuedAudioSeconds());
        mostBytes = std::max(mostBytes, pane.engine->queuedAudioBytes());
    }
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    EXPECT_GT(mostSeconds, 1.0) << "the sound ran ahead";
    EXPECT_LE(mostSeconds, kMostQueuedSoundSeconds);
    EXPECT_LE(mostBytes, kMostQueuedSoundBytes);
    EXPECT_EQ(pane.host->drawn.size(), pictures) << "every picture shown";
}

// Sound that starts before the first picture (1 s before it, or with a clock that starts below
// zero) is heard from its first 0.1 s, whether the pane starts by play or by a seek to 0; the
// first picture stands meanwhile, and positions count from the pictures' start.
TEST_F(PlayerEngineSpanTest, SoundBeforeTheFirstPictureIsHeard)
{
    device->followClock(true);
    struct Case {
        const char* clip;
        bool seekToStart;
    };
    for (const Case& c : std::vector<Case>{{"sound-first.mp4", false}, {"sound-first.mp4", true},
                                           {"wrapped-clock.ts", false}, {"wrapped-clock.ts", true}}) {
        SCOPED_TRACE(std::string(c.clip) + (c.seekToStart ? " by a seek to 0" : " by play"));
        device->takePlayed();
        Pane& pane = open(media(c.clip));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        if (c.seekToStart) pane.engine->updatePosition(0, true);
        else pane.engine->viewDidAppear();
        advance(3.0);
        const std::vector<float> peaks = heardBlockPeaks(device->takePlayed());
        expectFirstSecondHeardFromItsStart(peaks);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(pane.host->drawn.empty());
        EXPECT_NEAR(pane.host->drawn.front().position, pane.engine->startTime(), 1e-3) << "the first picture";
        for (const auto& report : pane.host->reports) EXPECT_GE(report.first, -1e-6);
        // 3 s on, less the start's 0.1 s (and the seek's 0.1 s): the clock ran from the sound's start.
        EXPECT_NEAR(pane.engine->moviePosition() - pane.engine->decoder()->earliestStart(), 2.85, 0.2)
            << "the pictures keep their time";
        dropPanes();
    }
}

}  // namespace
