// A 45-minute lesson whose recorder restarted at 30:00 (MPEG-TS of 30 + 15 minutes, small pictures
// at a low rate, made here), served over loopback HTTP answering each request 400 ms late, through
// the playback screen: four seconds after the open, before the look across the file has told the
// parts, a tap on the thumbnail of 33:20 plays the lesson from 33:20, in its second part, and the
// slider spans the whole 45 minutes.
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

    static std::string lessonBytes()
    {
        std::ifstream file(dir_ + "/lesson.ts", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    double played() { return teacher()->engine().moviePosition() - teacher()->engine().startTime(); }

    static std::string dir_;
};

std::string PlaybackScreenLongLessonTest::dir_;

TEST_F(PlaybackScreenLongLessonTest, AThumbnailTappedBeforeTheLooksResultPlaysItsTimeInTheLaterPart)
{
    const std::string bytes = lessonBytes();
    ASSERT_GT(bytes.size(), 100000u) << "the lesson was made";
    sim().http().script(kServed, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t"))
                                               .after(std::chrono::milliseconds(400))
                                               .always()));
    open("2", urls(Value(media("long-restart.ts")), Value("")), points({0, 600, 1200, 2000, 2400}));
    ASSERT_TRUE(opened(*teacher()));
    MediaDecoder* decoder = teacher()->engine().decoder();
    ASSERT_NE(decoder, nullptr);
    decoder->setLookWaitPolls(kWaitPolls);
    for (int i = 0; i < 300 && !teacher()->playing(); ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    ASSERT_TRUE(teacher()->playing());
    ASSERT_TRUE(playFor(4.0, teacher()));
    ASSERT_LT(played(), 10) << "four seconds in";
    ASSERT_EQ(screen->scrollBtnArray().size(), 5u);
    ASSERT_FALSE(teacher()->activityIndicatorView()->isAnimating()) << "not buffering: the tap is taken";

    tap(*screen->scrollBtnArray()[3]);
    EXPECT_EQ(marked(), 3);
    // The seek starts a tenth of a second after the tap and may wait for the look, in real time.
    advance(0.11);
    ASSERT_TRUE(pumpUntil([&] { return decoder->lookSettled(); }, std::chrono::minutes(3)));
    ASSERT_TRUE(pumpUntil([&] { return teacher()->engine().decodeQueueSettled(); }, std::chrono::minutes(1)));
    for (int i = 0; i < 500 && played() < 100; ++i) ASSERT_TRUE(playFor(0.01, teacher()));
    EXPECT_NEAR(played(), kPoint, 2.0) << "the point's time";
    const double landed = played();
    ASSERT_TRUE(playFor(3.0, teacher()));
    EXPECT_TRUE(teacher()->playing());
    EXPECT_GE(played(), landed + 2) << "plays on from there";
    EXPECT_NEAR(screen->duration(), kFirstPart + kSecondPart, 5) << "the slider spans the whole lesson";
}

}  // namespace
