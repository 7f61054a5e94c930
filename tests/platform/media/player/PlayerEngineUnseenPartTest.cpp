// A restarted MPEG-TS lesson whose later part the look across the file cannot see: 2 s of noise
// at a high rate (nearly all the bytes) and 10 s of still colour, then a part of 10 s whose clock
// starts again, in fewer bytes than the look's places lie apart. Played over http and from a local
// file, the duration stays more than the end rule's 3 s ahead of the position while input is left
// to read, so that rule (panes back to the start once 1-3 s remain) could only fire at the real
// end; positions only grow, the lesson ends at its real end and is heard whole.
#include "SimHttpServer.h"
#include "platform/media/player/EncodedClip.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace enginetest;

namespace {

constexpr double kLessonSeconds = 22;
// The end rule's reach: the panes go back to the start once this little or less remains.
constexpr double kEndRuleSeconds = 3;
constexpr const char* kServed = "files/media/unseen-part.ts";

class PlayerEngineUnseenPartTest : public PlayerEngineFixture {
protected:
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/teacher-unseen-XXXXXX";
        if (!mkdtemp(folder)) return;
        dir_ = folder;
        const std::string noise = dir_ + "/noise.ts", still = dir_ + "/still.ts", second = dir_ + "/second.ts";
        auto sound = [](const char* tone, const char* seconds) {
            return std::vector<std::string>{"-f", "lavfi", "-i", std::string("sine=f=") + tone + ":d=" + seconds};
        };
        auto coded = [](std::vector<std::string> inputs, std::vector<std::string> video, const std::string& to) {
            inputs.insert(inputs.end(), video.begin(), video.end());
            for (const char* option : {"-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-b:a", "24k", "-ac", "1", "-f", "mpegts"})
                inputs.push_back(option);
            inputs.push_back(to);
            return encodedclip::encode(inputs);
        };
        auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        // The still colour goes on from the noise's clock; the second part's clock starts again.
        const bool made =
            coded(with({"-f", "lavfi", "-i", "nullsrc=s=640x360:r=25:d=2,geq=lum='random(1)*255':cb=128:cr=128"},
                       sound("440", "2")),
                  {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0"}, noise) &&
            coded(with({"-f", "lavfi", "-i", "color=c=0x3060a0:s=640x360:r=25:d=10"}, sound("440", "10")),
                  {"-c:v", "libx264", "-output_ts_offset", "2"}, still) &&
            coded(with({"-f", "lavfi", "-i", "testsrc=s=640x360:r=25:d=10"}, sound("660", "10")),
                  {"-c:v", "libx264", "-b:v", "250k"}, second);
        if (made) encodedclip::join({noise, still, second}, dir_ + "/lesson.ts");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    void TearDown() override
    {
        panes.clear();
        for (int i = 0; i < 10; ++i) advance(0.01);
        PlayerEngineFixture::TearDown();
        if (sim) sim->stop();
    }

    std::string served()
    {
        sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
        EXPECT_TRUE(sim->start("127.0.0.1", 0));
        std::ifstream file(dir_ + "/lesson.ts", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        sim->script(kServed, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t")).always()));
        return sim->baseUrl() + kServed;
    }

    static std::string dir_;
    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

std::string PlayerEngineUnseenPartTest::dir_;

TEST_F(PlayerEngineUnseenPartTest, TheLessonEndsAtItsRealEndOverHttpAndFromAFile)
{
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/lesson.ts")) << "the lesson was made";
    device->followClock(true);
    for (bool network : {true, false}) {
        SCOPED_TRACE(network ? "over http" : "from a file");
        device->takePlayed();
        Pane& pane = open(network ? served() : dir_ + "/lesson.ts");
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        for (int i = 0; i < (kLessonSeconds + 10) * 10 && pane.engine->playing(); ++i) {
            advance(0.1);
            // The look beside playback runs in real time: it is waited for once, early on.
            if (i == 10) {
                ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); },
                                                      std::chrono::minutes(2)));
            }
        }
        EXPECT_FALSE(pane.engine->playing()) << "ended";
        const auto& reports = pane.host->reports;
        ASSERT_FALSE(reports.empty());
        for (size_t i = 0; i < reports.size(); ++i) {
            const auto [position, duration] = reports[i];
            if (i > 0) {
                ASSERT_GE(position, reports[i - 1].first - 1e-6) << "report " << i << " goes back";
            }
            if (duration - position <= kEndRuleSeconds) {
                ASSERT_GE(position, kLessonSeconds - kEndRuleSeconds - 0.5)
                    << "the end rule could fire at " << position << " of a duration of " << duration;
            }
        }
        EXPECT_NEAR(reports.back().first, kLessonSeconds, 0.3) << "ends at the real end";
        EXPECT_NEAR(reports.back().second, kLessonSeconds, 0.3) << "the whole lesson's duration";
        int heard = 0;
        for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
        EXPECT_GE(heard * 0.01, 0.95 * kLessonSeconds) << "heard";
        panes.clear();
        advance(0.1);
    }
}

}  // namespace
