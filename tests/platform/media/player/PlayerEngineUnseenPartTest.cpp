// Restarted MPEG-TS lessons whose later parts the look across the file cannot see: 2 s of noise
// at a high rate (nearly all the bytes) and 10 s of still colour, then a part of 10 s whose clock
// starts again, or a part of 1.5 s and one of 10 s, in fewer bytes than the look's places lie
// apart. Played over http and from a local file, the duration stays more than the end rule's 3 s
// ahead of the position while input is left to read, so that rule (panes back to the start once
// 1-3 s remain) could only fire at the real end; positions only grow, the lesson ends at its real
// end and is heard whole.
#include "SimHttpServer.h"
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"
#include "platform/media/player/SampleMedia.h"

#include "BuildPaths.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace enginetest;

namespace {

// The end rule's reach: the panes go back to the start once this little or less remains.
constexpr double kEndRuleSeconds = 3;

struct UnseenLesson {
    const char* name;
    double seconds;
};

// 12 s, then a part of 10 s; and twice restarted: a part of 1.5 s, then one of 10 s (the build
// makes them with the sample clips).
std::vector<UnseenLesson> lessons() { return {{"one-restart.ts", 22}, {"two-restarts.ts", 23.5}}; }

std::string unseenLessonFile(const std::string& name) { return sampleMedia("unseen-parts/" + name); }

class PlayerEngineUnseenPartTest : public PlayerEngineFixture {
protected:
    void TearDown() override
    {
        panes.clear();
        for (int i = 0; i < 10; ++i) advance(0.01);
        PlayerEngineFixture::TearDown();
    }

    // The suite's own lesson, served where the simulator's clip of that name would be.
    std::string served(const std::string& name)
    {
        const std::string address = PlayerEngineFixture::served(name);
        std::ifstream file(unseenLessonFile(name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string path = "files/media/" + name;
        sim->script(path, std::move(schoolsim::SimScript::replyWith(schoolsim::SimReply::text(bytes, "video/mp2t")).always()));
        return address;
    }

    // Plays the lesson through: the duration stays clear of the end rule until its real end,
    // positions only grow, and it is heard whole.
    void expectPlayedWhole(const std::string& address, double seconds)
    {
        device->takePlayed();
        Pane& pane = open(address);
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        for (int i = 0; i < (seconds + 10) * 10 && pane.engine->playing(); ++i) {
            advance(0.1);
            // The look beside playback runs in real time: it is waited for once, early on.
            if (i == 10) {
                ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->decoder()->lookSettled(); },
                                                      hangGuard(std::chrono::minutes(2))));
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
                ASSERT_GE(position, seconds - kEndRuleSeconds - 0.5)
                    << "the end rule could fire at " << position << " of a duration of " << duration;
            }
        }
        EXPECT_NEAR(reports.back().first, seconds, 0.3) << "ends at the real end";
        EXPECT_NEAR(reports.back().second, seconds, 0.3) << "the whole lesson's duration";
        int heard = 0;
        for (float peak : heardBlockPeaks(device->takePlayed())) heard += peak > 0.01f;
        EXPECT_GE(heard * 0.01, 0.95 * seconds) << "heard";
        panes.clear();
        advance(0.1);
    }

    // The lesson played over http and from its file.
    void expectPlayedWholeBothWays(const UnseenLesson& lesson)
    {
        device->followClock(true);
        SCOPED_TRACE(lesson.name);
        ASSERT_TRUE(std::filesystem::exists(unseenLessonFile(lesson.name))) << "the lesson was made";
        for (bool network : {true, false}) {
            SCOPED_TRACE(network ? "over http" : "from a file");
            expectPlayedWhole(network ? served(lesson.name) : unseenLessonFile(lesson.name), lesson.seconds);
            if (HasFatalFailure()) return;
        }
    }
};

// Each lesson its own test, so that each plays two lessons' time within its limit.
TEST_F(PlayerEngineUnseenPartTest, TheLessonRestartedOnceEndsAtItsRealEndOverHttpAndFromAFile)
{
    expectPlayedWholeBothWays(lessons()[0]);
}

TEST_F(PlayerEngineUnseenPartTest, TheLessonRestartedTwiceEndsAtItsRealEndOverHttpAndFromAFile)
{
    expectPlayedWholeBothWays(lessons()[1]);
}

}  // namespace
