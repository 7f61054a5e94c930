// A 45-minute lesson whose recorder restarted at 30:00 (MPEG-TS of 30 + 15 minutes, small pictures
// at a low rate, made here), served over loopback HTTP answering each request 400 ms late, through
// the playback screen: four seconds after the open, before the look across the file has told the
// parts, a tap on the thumbnail of 33:20 plays the lesson from 33:20, in its second part, and the
// slider spans the whole 45 minutes; and where the look comes only after a tap's seek went by the
// share of the bytes, its result puts the lesson's times right.
#include "PlaybackScreenHarness.h"
#include "platform/media/player/EncodedClip.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace playback_test;

namespace {

constexpr double kFirstPart = 1800, kSecondPart = 900;
constexpr const char* kServed = "files/media/long-restart.ts";
constexpr double kPoint = 2000;
// A seek that waits for the look here waits for its result (the pane's own wait is some 3 s of
// real time, then it goes by the share of the bytes): the lesson lands by the look's map however
// long the look takes on a loaded machine.
constexpr int kWaitPolls = 1 << 20;
// How far a tap's seek here moves the position at the least.
constexpr double kMoved = 10;
// A seek that goes by the bytes, the look held up, waits for it a few polls.
constexpr int kShortWaitPolls = 4;

class PlaybackScreenLongLessonTest : public PlaybackScreenHarness {
protected:
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/teacher-long-lesson-XXXXXX";
        if (!mkdtemp(folder)) return;
        dir_ = folder;
        // One small picture a second, a keyframe every 2 s; the parts' colours differ.
        auto part = [](const char* colour, double seconds, const std::string& to) {
            return encodedclip::encode({"-f", "lavfi", "-i",
                                        std::string("color=c=") + colour + ":s=32x32:r=1:d=" + std::to_string(seconds),
                                        "-c:v", "libx264", "-preset", "ultrafast", "-g", "2", "-f", "mpegts", to});
        };
        const std::string a = dir_ + "/a.ts", b = dir_ + "/b.ts";
        if (part("0x3060a0", kFirstPart, a) && part("0xa06030", kSecondPart, b))
            encodedclip::join({a, b}, dir_ + "/lesson.ts");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    void TearDown() override
    {
        sim().http().releaseStalls();
        PlaybackScreenHarness::TearDown();
    }
    static std::string lessonBytes()
    {
        std::ifstream file(dir_ + "/lesson.ts", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    double played() { return teacher()->engine().moviePosition() - teacher()->engine().startTime(); }
    // The lesson served 400 ms an answer, opened with thumbnails at 0, 10:00, 20:00, 33:20 and
    // 40:00 and played that long; a seek waits for the look that many polls. A look held up
    // waits for its first request's answer until the stalls are released.
    MediaDecoder* openAndPlay(double seconds, int waitPolls, bool lookHeldUp = false)
    {
        const std::string bytes = lessonBytes();
        EXPECT_GT(bytes.size(), 100000u) << "the lesson was made";
        sim().http().script(kServed,
                            std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t"))
                                          .after(std::chrono::milliseconds(400))
                                          .always()));
        open("2", urls(Value(media("long-restart.ts")), Value("")), points({0, 600, 1200, 2000, 2400}));
        if (!opened(*teacher()) || !teacher()->engine().decoder()) return nullptr;
        MediaDecoder* decoder = teacher()->engine().decoder();
        decoder->setLookWaitPolls(waitPolls);
        // The open has read from the first byte: the next request for it is the look's, as
        // playback begins.
        if (lookHeldUp)
            sim().http().script(kServed, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t"))
                                                       .stallFirst()
                                                       .onlyForRange("bytes=0-")));
        for (int i = 0; i < 300 && !teacher()->playing(); ++i)
            if (!playFor(0.01, teacher())) return nullptr;
        if (!teacher()->playing() || !playFor(seconds, teacher())) return nullptr;
        EXPECT_LT(played(), seconds + 5);
        EXPECT_EQ(screen->scrollBtnArray().size(), 5u);
        EXPECT_FALSE(teacher()->activityIndicatorView()->isAnimating()) << "not buffering: a tap is taken";
        return decoder;
    }
    // Taps the thumbnail; once the seek is done, plays until the position has moved (true).
    [[nodiscard]] bool tapAndLand(int index)
    {
        const double before = played();
        tap(*screen->scrollBtnArray()[static_cast<size_t>(index)]);
        // The seek starts a tenth of a second after the tap.
        advance(0.11);
        if (!pumpUntil([&] { return teacher()->engine().decodeQueueSettled(); }, std::chrono::minutes(3))) return false;
        for (int i = 0; i < 500 && std::fabs(played() - before) < kMoved; ++i)
            if (!playFor(0.01, teacher())) return false;
        return std::fabs(played() - before) >= kMoved;
    }

    static std::string dir_;
};

std::string PlaybackScreenLongLessonTest::dir_;

TEST_F(PlaybackScreenLongLessonTest, AThumbnailTappedBeforeTheLooksResultPlaysItsTimeInTheLaterPart)
{
    MediaDecoder* decoder = openAndPlay(4.0, kWaitPolls);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(tapAndLand(3));
    EXPECT_EQ(marked(), 3);
    EXPECT_NEAR(played(), kPoint, 2.0) << "the point's time";
    const double landed = played();
    ASSERT_TRUE(playFor(3.0, teacher()));
    EXPECT_TRUE(teacher()->playing());
    EXPECT_GE(played(), landed + 2) << "plays on from there";
    EXPECT_NEAR(screen->duration(), kFirstPart + kSecondPart, 5) << "the slider spans the whole lesson";
}

// The look held up by the server past the seek's wait: the tap's seek goes by the share of the
// bytes, placing the time it lands at by that estimate. Once the look's result is in, the lesson's
// times are its real ones: the slider spans the whole lesson, the position only grows, and a tap on
// the thumbnail of 40:00 plays 40:00.
TEST_F(PlaybackScreenLongLessonTest, TheLooksResultAfterASeekByTheBytesTellsTheRealTimes)
{
    MediaDecoder* decoder = openAndPlay(1.0, kShortWaitPolls, true);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kServed) > 0; })) << "the look waits";
    ASSERT_TRUE(tapAndLand(3));
    ASSERT_FALSE(decoder->lookSettled()) << "landed by the bytes";
    // From its keyframe (the position stood at the time asked for until a picture showed).
    ASSERT_TRUE(playFor(1.5, teacher()));

    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return decoder->lookSettled(); }, std::chrono::minutes(3)));
    double last = played();
    // The pictures decoded ahead play out first.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(playFor(0.01, teacher()));
        ASSERT_GE(played(), last - 1e-6) << "the position goes back";
        last = played();
    }
    EXPECT_NEAR(screen->duration(), kFirstPart + kSecondPart, 5) << "the slider spans the whole lesson";
    ASSERT_TRUE(tapAndLand(4));
    EXPECT_NEAR(played(), 2400, 2.0) << "the point's time";
}

}  // namespace
