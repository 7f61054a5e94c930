// A lesson whose recorder restarted twice, its later parts fewer bytes than the look across the file
// spaces its places, so that the look sees one part: 2 s of noise at a high rate (nearly all the
// bytes) and 10 s of still colour, a restarted part of 1.5 s, and another of 10 s (made by the
// build with the sample clips).
// Through the playback screen, over loopback HTTP (the screen plays no local address a server
// names; the engine's tests play such lessons from a file): the lesson is heard through, its
// position only grows, and the end rule stops it at its real end (1-3 s before it), never earlier.
//
// A lesson whose later parts run on in their own clock past where the first part's ends (20 s,
// then parts of 0.6 s, 0.6 s and 30 s), so that the look tells 30 s: thumbnails tapped forward
// and back send the teacher pane within 2 s of their point's time, playing on with the tone of
// the part that holds it, and the bar never reads past the duration it shows or the real end.
#include "PlaybackScreenHarness.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/SampleMedia.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace playback_test;

namespace {

constexpr double kLessonSeconds = 23.5;
constexpr const char* kName = "two-restarts.ts";

std::string twoRestartsFile() { return sampleMedia(std::string("unseen-parts/") + kName); }

class PlaybackScreenUnseenPartTest : public PlaybackScreenHarness {
protected:
    void TearDown() override
    {
        device->followClock(false);
        PlaybackScreenHarness::TearDown();
    }

    std::string served()
    {
        std::ifstream file(twoRestartsFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        sim().http().script(std::string("files/media/") + kName,
                            std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t")).always()));
        return media(kName);
    }
    double played() { return teacher()->engine().moviePosition() - teacher()->engine().startTime(); }
};

TEST_F(PlaybackScreenUnseenPartTest, TheEndRuleWaitsForTheRealEnd)
{
    ASSERT_TRUE(std::filesystem::exists(twoRestartsFile())) << "the lesson was made";
    device->followClock(true);
    open("2", urls(Value(served()), Value("")));
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(teacher()->engine().hasAudio());
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(teacher()->playing());
    device->takePlayed();
    // The look beside playback runs in real time: it is waited for once, early on.
    ASSERT_TRUE(playFor(0.5, teacher()));
    MediaDecoder* decoder = teacher()->engine().decoder();
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return decoder->lookSettled(); }, std::chrono::minutes(2)));
    double furthest = 0, last = -1e9;
    for (int i = 0; i < static_cast<int>((kLessonSeconds + 5) * 100) && screen->playingBoth(); ++i) {
        const double now = played();
        ASSERT_GE(now, last - 1e-6) << "the position goes back";
        last = now;
        furthest = std::max(furthest, now);
        ASSERT_TRUE(playFor(0.01, teacher()));
    }
    EXPECT_FALSE(screen->playingBoth()) << "the end rule fired";
    EXPECT_GE(furthest, kLessonSeconds - 3.2) << "at the real end";
    EXPECT_LT(furthest, kLessonSeconds - 1.0);
    int heard = 0;
    for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
    EXPECT_GE(heard * 0.01, 0.95 * furthest) << "heard";
}

TEST_F(PlaybackScreenUnseenPartTest, ThumbnailsPastTheRestartsTheLookMissedLandInTheirPart)
{
    constexpr double kLength = 51.2;
    const std::string lesson = "unseen-parts/short-parts-long-last.ts";
    ASSERT_TRUE(std::filesystem::exists(sampleMedia(lesson))) << "the lesson was made";
    device->followClock(true);
    open("2", urls(Value(media(lesson)), Value("")), points({0, 10, 40}));
    ASSERT_TRUE(opened(*teacher()));
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(teacher()->playing());
    // The look beside playback (begun with the first picture) runs in real time: its (mistaken)
    // result is taken before the taps.
    ASSERT_TRUE(playFor(1.0, teacher()));
    MediaDecoder* decoder = teacher()->engine().decoder();
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return decoder->lookSettled(); }, std::chrono::minutes(2)));
    ASSERT_EQ(screen->scrollBtnArray().size(), 3u);
    struct Tap {
        size_t index;
        double time, tone;
    };
    for (const Tap& tap : {Tap{2, 40, 880}, Tap{1, 10, 440}, Tap{2, 40, 880}}) {
        SCOPED_TRACE(tap.time);
        ASSERT_TRUE(tapThumbnailAndLand(teacher(), tap.index));
        EXPECT_NEAR(played(), tap.time, 2.0) << "where the pane landed";
        // Two seconds on, with the tone of the part that holds the point.
        device->takePlayed();
        ASSERT_TRUE(playFor(2.0, teacher()));
        const HeardTone heard = heardTone(device->takePlayed());
        EXPECT_TRUE(teacher()->playing()) << "plays on";
        EXPECT_GE(heard.seconds, 0.8 * 2.0) << "heard";
        EXPECT_NEAR(heard.tone, tap.tone, 0.1 * tap.tone) << "the part's tone";
        EXPECT_LE(played(), std::min(screen->duration(), kLength) + 0.1) << "the bar";
    }
}

}  // namespace
