// The engine's threads meeting: the main loop's calls land while decode batches run (the
// queues are not settled first) and an audio thread pulls the device all along. Built with
// ThreadSanitizer in CI, where any unsynchronised access fails the run.
#include "SimHttpServer.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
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
    // Moves the clock without waiting for the panes' reading and decoding sides.
    static void rush(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            RunLoop::main().advance(std::chrono::milliseconds(10));
            RunLoop::main().runPending();
        }
    }

    // The sample clip's address on a started simulator whose connections close after the given
    // share of its bytes.
    static std::string droppingAddress(schoolsim::SimHttpServer& sim, size_t divisor)
    {
        EXPECT_TRUE(sim.start("127.0.0.1", 0));
        std::ifstream file(media("sync.mp4"), std::ios::binary | std::ios::ate);
        const size_t size = static_cast<size_t>(file.tellg());
        sim.script("files/media/sync.mp4", schoolsim::SimScript::partialThenClose(size / divisor));
        return sim.baseUrl() + "files/media/sync.mp4";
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

// A connection dropped halfway and taken up again, and sound that plays on past the last
// picture, while the audio thread pulls and the main loop pauses, seeks and lets the panes go.
TEST_F(PlayerEngineRaceTest, ADroppedConnectionAndSoundPastThePicturesMeetTheAudioThread)
{
    schoolsim::SimHttpServer sim(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
    Pane& network = open(droppingAddress(sim, 2));
    Pane& tail = open(media("sound-longer.mp4"));
    ASSERT_TRUE(network.engine->hasDecoder() && tail.engine->hasDecoder());
    startAudio();
    network.engine->viewDidAppear();
    tail.engine->viewDidAppear();
    rush(150);
    tail.engine->pause();
    rush(5);
    tail.engine->play();
    network.engine->setMoviePosition(1.0);
    network.engine->setMoviePosition(2.0);
    rush(200);
    tail.engine->didReceiveMemoryWarning();
    rush(20);
    network.engine->viewWillDisappear();
    tail.engine->viewWillDisappear();
    dropPanes();
    rush(20);
    stopAudio();
    sim.stop();
}

// Paused seeks waiting for their still pictures meet later slider moves, plays, a connection
// that drops, a memory warning that closes a pane mid-seek, and the panes' going.
TEST_F(PlayerEngineRaceTest, PausedSeeksMeetPlaysClosesReconnectsAndGoing)
{
    schoolsim::SimHttpServer sim(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
    Pane& network = open(droppingAddress(sim, 3));
    Pane& local = open(media("sync.ts"), false);
    ASSERT_TRUE(network.engine->hasDecoder() && local.engine->hasDecoder());
    startAudio();
    network.engine->viewDidAppear();
    local.engine->viewDidAppear();
    rush(30);
    for (double target : {2.0, 0.5, 3.5}) {
        for (Pane* pane : {&network, &local}) {
            pane->engine->pause();
            pane->engine->setMoviePosition(target);
        }
        rush(12);   // the seeks are under way on the reading sides
        network.engine->setMoviePosition(target + 0.5);
        network.engine->play();
        local.engine->play();
        rush(8);
    }
    local.engine->pause();
    local.engine->setMoviePosition(1.0);
    rush(11);
    local.engine->didReceiveMemoryWarning();   // paused: closes while its still picture is wanted
    EXPECT_FALSE(local.engine->hasVideo());
    rush(10);
    network.engine->didReceiveMemoryWarning();
    rush(30);
    dropPanes();
    rush(20);
    stopAudio();
    sim.stop();
}

// A read that stalls mid-stream, a connection that drops with every attempt to take it up again
// failing (the http layer waits between attempts), and sound that changes its rate on the way:
// the main loop seeks and pauses all along, and the panes go while the stalled read and the
// reconnection wait.
TEST_F(PlayerEngineRaceTest, StalledReadsWaitingReconnectsAndChangingSoundMeetSeeksPausesAndGoing)
{
    schoolsim::SimHttpServer sim(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
    ASSERT_TRUE(sim.start("127.0.0.1", 0));
    const std::string stalling = "files/media/lesson-teacher.mp4", dropping = "files/media/lesson-courseware.mp4";
    Pane& stalled = open(sim.baseUrl() + stalling);
    Pane& reconnecting = open(sim.baseUrl() + dropping, false);
    Pane& changing = open(media("join-rate.ts"));
    ASSERT_TRUE(stalled.engine->hasDecoder() && reconnecting.engine->hasDecoder() && changing.engine->hasDecoder());
    startAudio();
    for (Pane* pane : {&stalled, &reconnecting, &changing}) pane->engine->viewDidAppear();
    rush(30);
    // The seeks' new requests: one stalls after its first bytes, the other's connection drops
    // and so does every attempt to take it up again.
    const size_t asked = sim.requestsTo(dropping).size();
    sim.script(stalling, schoolsim::SimScript::partialThenStall(64 * 1024));
    sim.script(dropping, schoolsim::SimScript::partialThenClose(16 * 1024));
    sim.script(dropping, schoolsim::SimScript::drop().always());
    for (Pane* pane : {&stalled, &reconnecting}) pane->engine->setMoviePosition(20);
    rush(20);
    ASSERT_TRUE(RunLoop::main().pumpUntil(
        [&] { return sim.stalledCount(stalling) == 1 && sim.requestsTo(dropping).size() >= asked + 3; }));
    for (double target : {2.5, 0.5, 4.0, 1.0}) {
        for (Pane* pane : {&stalled, &reconnecting, &changing}) pane->engine->setMoviePosition(target);
        rush(12);
        changing.engine->pause();
        rush(3);
        changing.engine->play();
        stalled.engine->pause();
        stalled.engine->play();
        rush(15);
    }
    // Each goes as its pane does, the first two while their reads still wait.
    for (Pane* pane : {&stalled, &reconnecting, &changing}) pane->engine->viewWillDisappear();
    dropPanes();
    rush(20);
    stopAudio();
    sim.stop();
}

// A recorder that restarted (the clock goes back at 10 s, and at 8 s over HLS): seeks and pauses
// across the jump, on either side of it, while batches of both spans are under way and the
// audio thread plays the sound of the span before the jump out.
TEST_F(PlayerEngineRaceTest, SeeksAndPausesAcrossAClockThatJumpsBack)
{
    Pane& ts = open(media("restart-10s.ts"));
    Pane& hls = open(media("hls-restart/clip.m3u8"), false);
    ASSERT_TRUE(ts.engine->hasDecoder() && hls.engine->hasDecoder());
    startAudio();
    ts.engine->viewDidAppear();
    hls.engine->viewDidAppear();
    rush(20);
    for (double target : {9.0, 12.0, 7.0, 10.5, 0.0}) {
        ts.engine->setMoviePosition(target);
        hls.engine->setMoviePosition(target - 1);
        rush(15);   // the seeks land and the reading sides cross the jump
        ts.engine->pause();
        rush(3);
        ts.engine->play();
        hls.engine->pause();
        hls.engine->setMoviePosition(target);
        rush(5);
        hls.engine->play();
        advance(1.5);   // both sides settled as the clock crosses the jump
    }
    EXPECT_FALSE(ts.host->drawn.empty() || hls.host->drawn.empty());
    for (Pane* pane : {&ts, &hls}) pane->engine->viewWillDisappear();
    dropPanes();
    rush(20);
    stopAudio();
}

// Pictures that stop for 10 s while the sound goes on: the sound queue fills, and reading and
// decoding wait for the fill to take from it (or push its oldest sound out) while the audio
// thread pulls, the main loop pauses and seeks, and one pane goes while its decoding waits.
TEST_F(PlayerEngineRaceTest, AFullSoundQueueWithDecodingWaitingMeetsSeeksPausesAndGoing)
{
    Pane& staying = open(media("picture-gap.ts"));
    Pane& going = open(media("picture-gap.ts"));
    ASSERT_TRUE(staying.engine->hasDecoder() && going.engine->hasDecoder());
    std::weak_ptr<PlayerEngine> gone = going.engine;
    // The sound card's thread pulls at its own pace: the sound read ahead is not taken at once.
    device->startPulling(480);
    staying.engine->viewDidAppear();
    going.engine->viewDidAppear();
    // Into the gap: the sound read ahead fills the queue.
    advance(6.0);
    rush(30);
    for (double target : {4.5, 6.0, 3.0}) {
        staying.engine->pause();
        rush(3);
        staying.engine->play();
        rush(20);
        staying.engine->setMoviePosition(target);
        advance(1.5);
        rush(20);
    }
    // The other goes as its pane does, its decoding waiting for room in the sound queue.
    going.engine->viewWillDisappear();
    panes.erase(panes.begin() + 1);
    rush(50);
    EXPECT_TRUE(RunLoop::main().pumpUntil([&] { return gone.expired(); }));
    advance(3.0);
    EXPECT_TRUE(staying.engine->playing());
    staying.engine->viewWillDisappear();
    dropPanes();
    rush(20);
    device->stopPulling();
}

}  // namespace
