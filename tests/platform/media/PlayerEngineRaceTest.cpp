// The engine's threads meeting: the main loop's calls land while decode batches run (the
// queues are not settled first) and an audio thread pulls the device all along. Built with
// ThreadSanitizer in CI, where any unsynchronised access fails the run.
#include "platform/media/PlayerEngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using namespace enginetest;

namespace {

class PlayerEngineRaceTest : public PlayerEngineFixture {
protected:
    void TearDown() override
    {
        stopAudio();
        PlayerEngineFixture::TearDown();
    }

    // The audio thread: pulls small blocks until stopped, as a sound card would.
    void startAudio()
    {
        pulling = true;
        audio = std::thread([this] {
            while (pulling) device->pull(128);
        });
    }
    void stopAudio()
    {
        pulling = false;
        if (audio.joinable()) audio.join();
    }
    // Moves the clock without waiting for the decode queues.
    static void rush(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            RunLoop::main().advance(std::chrono::milliseconds(10));
            RunLoop::main().runPending();
        }
    }

    std::atomic<bool> pulling{false};
    std::thread audio;
};

TEST_F(PlayerEngineRaceTest, CallsFromTheMainLoopMeetRunningBatchesAndTheAudioThread)
{
    Pane& teacher = open(media("sync.mp4"));
    Pane& courseware = open(media("sync.mp4"), false);
    ASSERT_TRUE(teacher.engine->hasDecoder() && courseware.engine->hasDecoder());
    startAudio();
    teacher.engine->viewDidAppear();
    courseware.engine->viewDidAppear();
    rush(30);
    for (double target : {3.0, 0.5, 4.5, 1.0}) {
        teacher.engine->setMoviePosition(target);
        courseware.engine->setMoviePosition(target);
        rush(5);
        teacher.engine->pause();
        courseware.engine->setMoviePosition(target / 2);
        rush(5);
        teacher.engine->play();
        rush(10);
    }
    // Both play again, then the warnings come while batches refill the buffers.
    courseware.engine->play();
    advance(0.3);
    ASSERT_TRUE(teacher.engine->playing() && courseware.engine->playing());
    rush(2);
    teacher.engine->didReceiveMemoryWarning();
    rush(10);
    courseware.engine->didReceiveMemoryWarning();
    courseware.engine->didReceiveMemoryWarning();
    EXPECT_EQ(courseware.host->outOfMemoryAlerts, 1);
    EXPECT_FALSE(courseware.engine->hasVideo());
    rush(20);
    EXPECT_TRUE(teacher.engine->playing()) << "one warning only empties the buffer";
    stopAudio();
    advance(0.1);
    EXPECT_FALSE(teacher.host->drawn.empty());
}

TEST_F(PlayerEngineRaceTest, PanesGoWhileTheirBatchesAndSeeksRun)
{
    startAudio();
    std::vector<std::weak_ptr<PlayerEngine>> gone;
    for (int round = 0; round < 4; ++round) {
        Pane& pane = open(media(round % 2 ? "sync.ts" : "sync.mp4"), round < 2);
        gone.push_back(pane.engine);
        pane.engine->viewDidAppear();
        rush(3 + round);
        pane.engine->setMoviePosition(1.0 + round);
        if (round == 3) pane.engine->didReceiveMemoryWarning();
        // As its pane does when it goes.
        pane.engine->viewWillDisappear();
        panes.pop_back();
        RunLoop::main().runPending();
    }
    // Calls already due (a tick, a seek) still hold their engine until they have run; the
    // last hold of each comes back to the main loop once its batch is done.
    rush(50);
    EXPECT_TRUE(RunLoop::main().pumpUntil([&] {
        for (auto& engine : gone)
            if (!engine.expired()) return false;
        return true;
    }));
    stopAudio();
}

}  // namespace
