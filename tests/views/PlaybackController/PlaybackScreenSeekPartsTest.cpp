// A restarted MPEG-TS lesson of four parts (12 + 5 + 9 + 14 s, each its own tone) in the teacher
// pane of the playback screen, over http from a server that refuses the look across the file:
// thumbnails tapped early on, forward and back, send the pane within 2 s of their point's time, playing on
// with the tone of the part that holds it, and the bar never reads past the lesson's end. An hour's
// lesson of three parts (25 + 20 + 15 min) alike, its thumbnails tapped from 4 s after the open
// over a server answering at once and one answering 400 ms late (the look across it still under way).
#include "PlaybackScreenHarness.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <tuple>
#include <vector>

using namespace platform;
using namespace playback_test;

namespace screenseekparts {

constexpr const char* kServed = "files/media/four-parts.ts";
constexpr double kLength = 40;

class PlaybackScreenSeekPartsTest : public PlaybackScreenHarness {
protected:
    double played(PlaybackPane* pane) { return pane->engine().moviePosition() - pane->engine().startTime(); }
    static bool spinning(PlaybackPane* pane)
    {
        return pane->activityIndicatorView() && pane->activityIndicatorView()->isAnimating();
    }
    // Taps the thumbnail once the spinners are still; the teacher pane lands within 2 s of its
    // point's time, plays on 1.5 s with the tone of the part there, and the bar reads no further
    // than the duration and the lesson's length.
    void tapAndCheck(int index, double time, double tone, double length)
    {
        SCOPED_TRACE(time);
        // The screen takes a tap once the panes' spinners are still.
        for (int i = 0; i < 1000 && spinning(teacher()); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
        tap(*screen->scrollBtnArray()[static_cast<size_t>(index)]);
        // The seek starts a tenth of a second after the tap and may wait for the look, in real
        // time; the panes' first pictures there follow.
        advance(0.11);
        ASSERT_TRUE(pumpUntil([&] { return teacher()->engine().decodeQueueSettled(); }, std::chrono::minutes(3)));
        ASSERT_TRUE(playFor(0.39, teacher()));
        for (int i = 0; i < 1000 && (!teacher()->playing() || spinning(teacher())); ++i)
            ASSERT_TRUE(playFor(0.01, teacher()));
        EXPECT_NEAR(played(teacher()), time, 2.0) << "where the pane landed";
        device->takePlayed();
        ASSERT_TRUE(playFor(1.5, teacher()));
        EXPECT_TRUE(teacher()->playing()) << "plays on";
        const auto [heard, seconds] = heardTone(device->takePlayed());
        EXPECT_GE(seconds, 0.8 * 1.5) << "heard";
        EXPECT_NEAR(heard, tone, 0.1 * tone) << "the part's tone";
        EXPECT_LE(played(teacher()), std::min(screen->duration(), length) + 0.1) << "the bar";
    }
};

TEST_F(PlaybackScreenSeekPartsTest, ThumbnailsTappedEarlyWithTheLookRefusedLandInTheirPart)
{
    device->followClock(true);
    open("2", urls(Value(media("four-parts.ts")), Value("")), points({0, 15, 30}));
    ASSERT_TRUE(opened(*teacher()));
    // The pane has opened: a request for the first byte from here on is the look's.
    sim().http().script(kServed, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text("", "text/plain", 500))
                                               .onlyForRange("bytes=0-")
                                               .always()));
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(playFor(2.0, teacher()));
    ASSERT_EQ(screen->scrollBtnArray().size(), 3u);
    for (const auto& [index, time, tone] : {std::tuple{2, 30.0, 880.0}, {1, 15.0, 550.0}, {2, 30.0, 880.0}}) {
        tapAndCheck(index, time, tone, kLength);
        if (HasFatalFailure()) return;
    }
}

class PlaybackScreenHourLessonTest : public PlaybackScreenSeekPartsTest,
                                     public ::testing::WithParamInterface<int> {};

TEST_P(PlaybackScreenHourLessonTest, ThumbnailsTappedEarlyPlayTheirPointsTimeInTheirPart)
{
    constexpr double kHour = 3600;
    device->followClock(true);
    if (GetParam() > 0)
        sim().http().script("files/media/hour-parts.ts",
                            std::move(schoolsim::SimScript::fixture().after(std::chrono::milliseconds(GetParam())).always()));
    open("2", urls(Value(media("hour-parts.ts")), Value("")), points({0, 1000, 1600, 2900}));
    ASSERT_TRUE(opened(*teacher()));
    teacher()->engine().decoder()->setLookWaitPolls(MediaReader::kLookWaitPolls, 1 << 20);
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(playFor(4.0, teacher()));
    ASSERT_EQ(screen->scrollBtnArray().size(), 4u);
    for (const auto& [index, time, tone] : {std::tuple{3, 2900.0, 660.0}, {1, 1000.0, 440.0}, {2, 1600.0, 550.0}}) {
        tapAndCheck(index, time, tone, kHour);
        if (HasFatalFailure()) return;
        EXPECT_LE(screen->duration(), kHour + 2.0) << "the duration on the bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, PlaybackScreenHourLessonTest, ::testing::Values(0, 400),
                         [](const auto& info) { return info.param > 0 ? std::string("Late") : std::string("Fast"); });

}  // namespace screenseekparts
