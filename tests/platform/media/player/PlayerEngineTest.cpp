#include "SimHttpServer.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace platform;
using namespace enginetest;

namespace {

class PlayerEngineTest : public PlayerEngineFixture {};

TEST_F(PlayerEngineTest, ThresholdsByMediaKindAndParameters)
{
    struct Case {
        std::string file;
        bool network;
        Value parameters;
        double min, max;
    };
    Value minOneMaxHalf = Value::dict();
    minOneMaxHalf.set("Min", 1);
    minOneMaxHalf.set("Max", 0.5);
    Value textOnly = Value::dict();
    textOnly.set("Min", "abc");
    std::vector<Case> cases = {
        {"sync.mp4", false, Value(), 0.2, 0.4},
        // Sound alone: ten times the minimum, but never above the maximum that reading stops at.
        {"cover.m4a", false, Value(), 0.4, 0.4},
        {"sync.mp4", true, Value(), 2.0, 4.0},
        {"cover.m4a", true, Value(), 4.0, 4.0},
        {"sync.mp4", false, minOneMaxHalf, 1.0, 2.0},
        {"cover.m4a", false, textOnly, 2.0, 4.0},
    };
    for (const Case& c : cases) {
        Pane& pane = open(c.network ? served(c.file) : media(c.file), true, c.parameters);
        ASSERT_TRUE(pane.engine->hasDecoder()) << c.file;
        EXPECT_NEAR(pane.engine->minBufferedDuration(), c.min, 1e-6) << c.file << " " << c.network;
        EXPECT_NEAR(pane.engine->maxBufferedDuration(), c.max, 1e-6) << c.file << " " << c.network;
    }
}

TEST_F(PlayerEngineTest, FailedOpensReportOnceAndLeaveNoDecoder)
{
    for (std::string path : {std::string(), std::string("rtmp://127.0.0.1:1/a"), std::string("ftp://127.0.0.1:1/a"),
                             std::string("tcp://127.0.0.1:1"), served("missing.mp4")}) {
        Pane& pane = open(path);
        EXPECT_EQ(pane.host->failed, 1) << path;
        EXPECT_FALSE(pane.engine->hasDecoder());
        pane.engine->setMoviePosition(10);   // harmless without a decoder
        pane.engine->play();
        EXPECT_FALSE(pane.engine->playing());
    }
}

TEST_F(PlayerEngineTest, SyncClipPlaysAgainstTheClockAndEndsWithOneReport)
{
    device->followClock(true);
    Pane& pane = open(media("sync.mp4"));
    pane.engine->viewDidAppear();
    advance(6.0);

    auto& drawn = pane.host->drawn;
    ASSERT_EQ(drawn.size(), 125u);
    for (const auto& frame : drawn) EXPECT_NEAR(frame.clock - 0.1, frame.position, 0.05) << frame.position;
    EXPECT_FALSE(pane.engine->playing());
    EXPECT_TRUE(pane.engine->reachedEnd());

    // One report every third tick, and one at the end.
    auto& reports = pane.host->reports;
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.size(), 125u / 3 + 1 + 1);
    EXPECT_NEAR(reports.back().first, 4.96, 1e-6);
    EXPECT_NEAR(reports.back().second, 5.0, 0.05);
    unsigned long long ticks = pane.engine->tickCounter();
    advance(1.0);
    EXPECT_EQ(pane.engine->tickCounter(), ticks) << "no tick after the end";

    // Each flash's tone starts within 0.1 s + one frame + one pull of its picture.
    std::vector<float> played = device->takePlayed();
    for (int second = 0; second < 5; ++second) {
        double flashClock = drawn[static_cast<size_t>(second) * 25].clock;
        size_t from = static_cast<size_t>(std::max(0.0, flashClock - 0.5) * 48000) * 2;
        size_t toneAt = played.size();
        for (size_t i = from; i < played.size(); ++i)
            if (std::fabs(played[i]) > 0.05f) {
                toneAt = i;
                break;
            }
        double toneClock = static_cast<double>(toneAt / 2) / 48000;
        EXPECT_NEAR(toneClock, flashClock, 0.1 + 0.04 + 0.01) << "second " << second;
    }
}

TEST_F(PlayerEngineTest, TransportStreamReportsCountFromItsStartTime)
{
    Pane& pane = open(media("sync.ts"));
    pane.engine->viewDidAppear();
    advance(0.5);
    ASSERT_FALSE(pane.host->reports.empty());
    EXPECT_NEAR(pane.host->reports.front().first, 0.0, 1e-6);
}

TEST_F(PlayerEngineTest, AudioFillHoldsBackDropsAndCopiesAcrossFrames)
{
    Pane& pane = open(media("sync.mp4"), true);   // video and sound: the fill follows the picture
    ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
    auto frame = [](double position, std::vector<float> samples) -> MovieFrameRef {
        auto audio = std::make_shared<AudioFrame>();
        audio->position = position;
        audio->duration = 0.02;
        audio->samples = std::move(samples);
        return audio;
    };
    struct Case {
        const char* name;
        std::vector<MovieFrameRef> queued;
        int frames;
        std::vector<float> expected;
        size_t left;
    };
    std::vector<Case> cases = {
        {"ahead: silence, still queued", {frame(10.15, {1, 1})}, 1, {0, 0}, 1},
        {"behind: two dropped", {frame(9.5, {1, 1}), frame(9.7, {2, 2}), frame(9.95, {3, 3})}, 1, {3, 3}, 0},
        {"a lone late frame is played", {frame(9.5, {4, 4})}, 1, {4, 4}, 0},
        {"nothing queued: silence", {}, 2, {0, 0, 0, 0}, 0},
        {"partial copy goes on into the next frame",
         {frame(10.0, {1, 1, 2, 2}), frame(10.02, {3, 3, 4, 4})},
         3,
         {1, 1, 2, 2, 3, 3},
         0},
    };
    for (const Case& c : cases) {
        pane.engine->freeBufferedFrames();
        pane.engine->setMoviePositionForTest(10.0);
        pane.engine->addFrames(c.queued);
        std::vector<float> out(static_cast<size_t>(c.frames) * 2, -9);
        pane.engine->audioCallbackFillData(out.data(), c.frames, 2);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(pane.engine->queuedAudioFrames(), c.left) << c.name;
    }
    // The rest of the partly copied frame (the last case) comes first in the next call, then silence.
    std::vector<float> rest(4, -9);
    pane.engine->audioCallbackFillData(rest.data(), 2, 2);
    EXPECT_EQ(rest, (std::vector<float>{4, 4, 0, 0}));
}

// Seconds that do not add up exactly (0.1 + 0.2 taken off as 0.1 and 0.2 leave 2.8e-17): once
// the sound of media without pictures is all taken, nothing is buffered, not a stale remainder
// that would keep the pane from starting a batch.
TEST_F(PlayerEngineTest, NothingIsBufferedOnceTheQueuedSoundIsTaken)
{
    Pane& pane = open(media("cover.m4a"));
    ASSERT_TRUE(pane.engine->hasAudio() && !pane.engine->hasVideo());
    std::vector<MovieFrameRef> frames;
    for (double duration : {0.1, 0.2}) {
        auto audio = std::make_shared<AudioFrame>();
        audio->position = frames.empty() ? 0 : 0.1;
        audio->duration = duration;
        audio->samples = {0.5f, 0.5f};
        frames.push_back(audio);
    }
    pane.engine->addFrames(frames);
    EXPECT_NEAR(pane.engine->bufferedDuration(), 0.3, 1e-9);
    std::vector<float> out(2 * 2);
    pane.engine->audioCallbackFillData(out.data(), 2, 2);
    EXPECT_EQ(pane.engine->queuedAudioFrames(), 0u);
    EXPECT_EQ(pane.engine->bufferedDuration(), 0.0) << "nothing queued is nothing buffered";
}

TEST_F(PlayerEngineTest, TickCorrectionFollowsDriftAndRestartsBeyondOneSecond)
{
    Pane& pane = open(media("sync.mp4"));
    PlayerEngine& engine = *pane.engine;
    engine.setMoviePositionForTest(1.0);
    EXPECT_EQ(engine.tickCorrection(), 0) << "the measurement starts";
    RunLoop::main().advance(std::chrono::milliseconds(500));
    engine.setMoviePositionForTest(1.7);
    EXPECT_NEAR(engine.tickCorrection(), 0.2, 1e-6) << "0.2 s ahead lengthens the wait";
    engine.setMoviePositionForTest(3.2);
    EXPECT_EQ(engine.tickCorrection(), 0) << "1.5 s drift: restart";
    RunLoop::main().advance(std::chrono::milliseconds(100));
    EXPECT_EQ(engine.tickCorrection(), 0) << "measuring afresh";
    RunLoop::main().advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(engine.tickCorrection(), -0.1, 1e-6);
}

TEST_F(PlayerEngineTest, PausedSeeksShowTheKeyframeAtOrBeforeTheClampedTargetWithOneReport)
{
    struct Case {
        double target;
        double shown;
    };
    for (bool network : {false, true}) {
        Pane& pane = open(network ? served("sync.mp4") : media("sync.mp4"));
        for (const Case& c : std::vector<Case>{{-5, 0.0}, {2.5, 2.0}, {120, 4.0}}) {
            pane.host->reports.clear();
            pane.engine->setMoviePosition(c.target);
            advance(0.2);
            EXPECT_FALSE(pane.engine->playing());
            ASSERT_EQ(pane.host->reports.size(), 1u) << c.target;
            EXPECT_NEAR(pane.host->reports[0].first, c.shown, 1e-6) << c.target << " network " << network;
            EXPECT_NEAR(pane.host->drawn.back().position, c.shown, 1e-6);
        }
    }
    // Without a duration nothing bounds the target from above.
    Pane& raw = open(media("sync.h264"));
    raw.engine->setMoviePosition(120);
    advance(0.2);
    EXPECT_EQ(raw.engine->decoder()->position(), 120);
}

// A transport stream has no index and starts at 1.4 s: its paused seeks land as an mp4's do,
// on the keyframe at or before the target counted from the start, and report that keyframe.
TEST_F(PlayerEngineTest, PausedSeeksInATransportStreamLandAsInAnMp4)
{
    struct Case {
        double target;
        double shown;
    };
    for (const char* clip : {"sync.mp4", "sync.ts"}) {
        Pane& pane = open(media(clip));
        // Within half a frame before a keyframe is still before it.
        for (const Case& c : std::vector<Case>{{2.5, 2.0}, {3.7, 3.0}, {1.2, 1.0}, {120, 4.0}, {0.99, 0.0}, {1.99, 1.0}}) {
            pane.host->reports.clear();
            pane.engine->setMoviePosition(c.target);
            advance(0.2);
            ASSERT_EQ(pane.host->reports.size(), 1u) << clip << " " << c.target;
            EXPECT_NEAR(pane.host->reports[0].first, c.shown, 1e-3) << clip << " " << c.target;
            EXPECT_NEAR(pane.host->drawn.back().position - pane.engine->startTime(), c.shown, 1e-3);
        }
    }
}

// With B-frames a transport stream's first keyframe is decoded before its start time: every
// target up to the second keyframe lands on the first (the tool's default group of 10 s, a
// 2 s group, and an 8 s clip with its one keyframe).
TEST_F(PlayerEngineTest, PausedSeeksWithBFramesReachTheFirstGroup)
{
    struct Case {
        const char* clip;
        std::vector<double> targets;
        double shown;
    };
    for (const Case& c : std::vector<Case>{{"bframes-12s.ts", {0, 0.5, 3.0, 6.5, 9.9}, 0.0},
                                           {"bframes-12s.ts", {10.0, 10.5}, 10.0},
                                           {"bframes-2s-group.ts", {0, 0.3, 1.0, 1.96}, 0.0},
                                           {"bframes-2s-group.ts", {2.0, 3.5}, 2.0},
                                           {"bframes-8s.ts", {0, 4.0, 7.5}, 0.0}}) {
        Pane& pane = open(media(c.clip));
        for (double target : c.targets) {
            SCOPED_TRACE(testing::Message() << c.clip << " " << target);
            pane.host->reports.clear();
            pane.engine->setMoviePosition(target);
            advance(0.2);
            ASSERT_EQ(pane.host->reports.size(), 1u);
            EXPECT_NEAR(pane.host->reports[0].first, c.shown, 1e-3);
            ASSERT_FALSE(pane.host->drawn.empty());
            EXPECT_NEAR(pane.host->drawn.back().position - pane.engine->startTime(), c.shown, 1e-3);
        }
    }
}

// The 8 s clip with one keyframe, played to its end, goes back to its start and plays again.
TEST_F(PlayerEngineTest, AClipWithOneKeyframeAndBFramesPlaysAgainFromTheStart)
{
    device->followClock(true);
    Pane& pane = open(media("bframes-8s.ts"));
    pane.engine->viewDidAppear();
    advance(9.0);
    ASSERT_FALSE(pane.engine->playing());
    pane.engine->setMoviePosition(0);
    advance(0.3);
    ASSERT_FALSE(pane.host->drawn.empty());
    EXPECT_NEAR(pane.host->drawn.back().position - pane.engine->startTime(), 0.0, 1e-3) << "the first picture";
    const size_t drawn = pane.host->drawn.size();
    device->takePlayed();
    pane.engine->play();
    advance(2.0);
    EXPECT_TRUE(pane.engine->playing());
    ASSERT_GT(pane.host->drawn.size(), drawn + 40) << "pictures again";
    EXPECT_NEAR(pane.host->drawn[drawn].position - pane.engine->startTime(), 0.04, 1e-3) << "the second picture next";
    std::vector<float> played = device->takePlayed();
    size_t loud = 0;
    for (float sample : played)
        if (std::fabs(sample) > 0.001f) ++loud;
    EXPECT_GT(static_cast<double>(loud) / 2 / 48000, 1.5) << "sound again";
}

// HLS lands where its demuxer does (a segment's start) and goes forward from there to the
// keyframe at or before the target: 1 s groups in 4 s segments.
TEST_F(PlayerEngineTest, PausedSeeksInHlsLandOnTheKeyframeAtOrBeforeTheTarget)
{
    Pane& pane = open(served("hls-1s/clip.m3u8"));
    ASSERT_TRUE(pane.engine->hasDecoder());
    struct Case {
        double target;
        double shown;
    };
    for (const Case& c : std::vector<Case>{{1.5, 1.0}, {2.5, 2.0}, {3.5, 3.0}, {0.5, 0.0}, {5.5, 5.0}, {9.2, 9.0}}) {
        SCOPED_TRACE(c.target);
        pane.host->reports.clear();
        pane.engine->setMoviePosition(c.target);
        advance(0.2);
        ASSERT_EQ(pane.host->reports.size(), 1u);
        EXPECT_NEAR(pane.host->reports[0].first, c.shown, 1e-3);
        ASSERT_FALSE(pane.host->drawn.empty());
        EXPECT_NEAR(pane.host->drawn.back().position - pane.engine->startTime(), c.shown, 1e-3);
    }
}

TEST_F(PlayerEngineTest, PlayingSeekReportsNothingUntilItResumesThere)
{
    Pane& pane = open(media("sync.mp4"));
    pane.engine->viewDidAppear();
    advance(0.5);
    pane.engine->setMoviePosition(3.0);
    size_t reports = pane.host->reports.size();
    size_t drawn = pane.host->drawn.size();
    advance(0.1);
    EXPECT_EQ(pane.host->reports.size(), reports) << "no report while the seek runs";
    advance(0.5);
    EXPECT_TRUE(pane.engine->playing());
    ASSERT_GT(pane.host->drawn.size(), drawn + 1);
    EXPECT_NEAR(pane.host->drawn[drawn + 1].position, 3.0, 0.05);
    EXPECT_GT(pane.host->reports.size(), reports);
}

TEST_F(PlayerEngineTest, APaneWithoutSoundNeverSilencesTheOther)
{
    device->followClock(true);
    Pane& teacher = open(media("sync.mp4"), true);
    Pane& courseware = open(media("solid-64x32.mp4"), false);
    teacher.engine->viewDidAppear();
    courseware.engine->viewDidAppear();
    advance(1.5);
    ASSERT_FALSE(courseware.engine->playing()) << "the short clip has ended";
    AudioOutput& output = AudioOutput::shared();
    EXPECT_TRUE(output.playing() && output.hasFillCallback());
    courseware.engine->pause();
    courseware.engine->setMoviePosition(0.5);
    advance(0.3);
    EXPECT_TRUE(output.playing() && output.hasFillCallback());
    EXPECT_TRUE(teacher.engine->playing());
    teacher.engine->pause();
    EXPECT_FALSE(output.playing() || output.hasFillCallback());
}

TEST_F(PlayerEngineTest, APaneWithSoundOffHoldsNoAudioAndEndsWithOneReport)
{
    Pane& pane = open(media("sync.mp4"), false);
    pane.engine->viewDidAppear();
    size_t mostAudio = 0;
    for (int i = 0; i < 60; ++i) {
        advance(0.1);
        mostAudio = std::max(mostAudio, pane.engine->queuedAudioFrames());
    }
    EXPECT_EQ(mostAudio, 0u);
    EXPECT_FALSE(pane.engine->playing());
    EXPECT_EQ(pane.host->drawn.size(), 125u);
    EXPECT_NEAR(pane.host->reports.back().first, 4.96, 1e-6);
    size_t reports = pane.host->reports.size();
    advance(1.0);
    EXPECT_EQ(pane.host->reports.size(), reports);
}

TEST_F(PlayerEngineTest, AudioOnlyShowsItsCoverAndFollowsTheSound)
{
    device->followClock(true);
    Pane& pane = open(media("cover.m4a"));
    EXPECT_FALSE(pane.engine->hasVideo());
    pane.engine->viewDidAppear();
    advance(1.0);
    EXPECT_EQ(pane.host->artworks, 1);
    EXPECT_NEAR(pane.engine->moviePosition(), 0.9, 0.1);
}

TEST_F(PlayerEngineTest, MemoryWarnings)
{
    Pane& once = open(media("sync.mp4"));
    once.engine->viewDidAppear();
    advance(0.5);
    once.engine->didReceiveMemoryWarning();
    EXPECT_TRUE(once.engine->playing());
    EXPECT_EQ(once.engine->maxBufferedDuration(), 0);
    size_t drawn = once.host->drawn.size();
    advance(0.5);
    EXPECT_GT(once.host->drawn.size(), drawn) << "plays on without a buffer";
    EXPECT_FALSE(once.engine->buffered());

    once.engine->didReceiveMemoryWarning();
    EXPECT_EQ(once.host->outOfMemoryAlerts, 1);
    EXPECT_FALSE(once.engine->playing());
    EXPECT_FALSE(once.engine->hasVideo() || once.engine->hasAudio());

    Pane& paused = open(media("sync.mp4"));
    paused.engine->didReceiveMemoryWarning();
    EXPECT_FALSE(paused.engine->hasVideo() || paused.engine->hasAudio()) << "unusable before the close runs";
    paused.engine->play();
    EXPECT_FALSE(paused.engine->playing());
    advance(0.1);
    EXPECT_EQ(paused.host->outOfMemoryAlerts, 0);
}

TEST_F(PlayerEngineTest, HistoryResumesLocalMediaAndActiveAgainPlaysEvenAPausedPane)
{
    Pane& first = open(media("sync.mp4"));
    first.engine->viewDidAppear();
    advance(2.2);
    first.engine->viewWillDisappear();
    ASSERT_EQ(history.count(media("sync.mp4")), 1u);
    EXPECT_NEAR(history[media("sync.mp4")], first.engine->moviePosition(), 1e-6);
    first.engine->play();
    EXPECT_FALSE(first.engine->playing()) << "interrupted for good";

    Pane& again = open(media("sync.mp4"));
    again.engine->viewDidAppear();
    advance(0.5);
    ASSERT_FALSE(again.host->drawn.empty());
    EXPECT_NEAR(again.host->drawn.front().position, 2.0, 1e-6) << "the keyframe before the saved place";

    again.engine->pause();
    again.engine->applicationWillResignActive();
    again.engine->applicationDidBecomeActive();
    EXPECT_TRUE(again.engine->playing());

    Pane& network = open(served("sync.mp4"));
    network.engine->viewDidAppear();
    advance(1.5);
    network.engine->viewWillDisappear();
    EXPECT_EQ(history.count(served("sync.mp4")), 0u) << "network media keeps no place";
}

// Slides: after every pause and play, seek, memory warning and resign/active the picture
// shown is the clock's (within one picture), and one tick is waiting, never two chains.
TEST_F(PlayerEngineTest, OneChainOfTicksThroughPausesSeeksMemoryWarningsAndResignActive)
{
    struct Case {
        const char* clip;
        double picture;
        double span;
    };
    for (const Case& c : std::vector<Case>{{"slides-5s.mp4", 5, 7}, {"slides-1s.mp4", 1, 3}}) {
        SCOPED_TRACE(c.clip);
        Pane& pane = open(media(c.clip), false);
        PlayerEngine& engine = *pane.engine;
        double clock = 0;   // media time the pane should be at
        int checks = 0;
        auto playOn = [&](double secs) {
            advance(secs);
            clock += secs;
        };
        auto expectOnTheClock = [&](const char* step) {
            ASSERT_FALSE(pane.host->drawn.empty()) << step;
            EXPECT_NEAR(pane.host->drawn.back().position, clock, c.picture + 0.15) << step;
            EXPECT_TRUE(engine.tickPending()) << step;
            // Past the opening's own calls, the pane's tick is the one call waiting.
            if (checks++ > 0) {
                EXPECT_EQ(RunLoop::main().pendingOneShotCount(), 1u) << step << ": one tick waits";
            }
        };
        engine.viewDidAppear();
        playOn(c.span);
        expectOnTheClock("playing");

        engine.pause();
        advance(1.0);
        engine.play();
        playOn(c.span);
        expectOnTheClock("pause and play");

        engine.setMoviePosition(c.picture);
        clock = c.picture;
        playOn(c.span);
        expectOnTheClock("seek while playing");

        engine.didReceiveMemoryWarning();
        playOn(c.span);
        expectOnTheClock("memory warning");

        engine.applicationWillResignActive();
        advance(0.5);
        engine.applicationDidBecomeActive();
        playOn(c.span);
        expectOnTheClock("resign and active");
        // As its pane does when it goes: a playing pane's tick would otherwise hold it on.
        engine.viewWillDisappear();
        dropPanes();
    }
}

// Pictures longer than the network buffer's 4 s: the one on screen counts as buffered, so the
// spinner stays off after the first picture and seeks (refused while it turns) are taken.
TEST_F(PlayerEngineTest, LongPicturesOverTheNetworkPlayWithoutBuffering)
{
    struct Case {
        const char* clip;
        double picture;
    };
    for (const Case& c : std::vector<Case>{{"slides-1s.mp4", 1}, {"slides-5s.mp4", 5}}) {
        SCOPED_TRACE(c.clip);
        Pane& pane = open(served(c.clip), false);
        ASSERT_TRUE(pane.engine->hasDecoder());
        pane.engine->viewDidAppear();
        for (int i = 0; i < 500 && pane.host->drawn.empty(); ++i) advance(0.01);
        ASSERT_FALSE(pane.host->drawn.empty());
        const double firstShown = pane.host->drawn.front().clock;
        const int spins = pane.host->spinStarts;
        for (int i = 0; i < static_cast<int>(c.picture * 30); ++i) advance(0.1);
        EXPECT_EQ(pane.host->spinStarts, spins) << "no spinner once the first picture is up";
        EXPECT_FALSE(pane.host->spinning);
        const double played = RecordingHost::clock() - firstShown;
        EXPECT_GE(pane.host->drawn.back().position, c.picture * 2);
        EXPECT_LE(pane.host->drawn.back().position, played + 0.05) << "pictures keep their time";

        pane.engine->setMoviePosition(c.picture * 2);
        advance(0.5);
        EXPECT_FALSE(pane.host->spinning);
        EXPECT_NEAR(pane.host->drawn.back().position, c.picture * 2, 1e-3);
        EXPECT_TRUE(pane.engine->playing());
    }
}

// Over the network the 4 s buffer is read ahead as packets; only a few pictures are decoded
// ahead of the one on screen, so a pane's memory does not grow with the buffer's seconds.
TEST_F(PlayerEngineTest, TheNetworkBufferHoldsPacketsAndAFewPictures)
{
    Pane& pane = open(served("lesson-teacher.mp4"));
    ASSERT_TRUE(pane.engine->hasDecoder());
    pane.engine->viewDidAppear();
    size_t mostPictures = 0;
    double mostBuffered = 0;
    for (int i = 0; i < 30; ++i) {
        advance(0.1);
        mostPictures = std::max(mostPictures, pane.engine->queuedVideoFrames());
        mostBuffered = std::max(mostBuffered, pane.engine->bufferedDuration());
    }
    EXPECT_FALSE(pane.host->spinning);
    EXPECT_GT(pane.host->drawn.size(), 50u);
    EXPECT_GE(mostBuffered, 3.9) << "the network buffer is filled";
    EXPECT_LE(mostPictures, 8u) << "not 4 s of decoded pictures (100 of them)";
    EXPECT_GT(pane.engine->queuedPacketBytes(), 0u);
}

// 3 s of pictures and 3.5 s of sound: after the last picture the clock goes on with the sound,
// which is played, and the pane ends when both are done, with one report.
TEST_F(PlayerEngineTest, SoundPastTheLastPicturePlaysAndThenThePaneEnds)
{
    device->followClock(true);
    Pane& pane = open(media("sound-longer.mp4"));
    pane.engine->viewDidAppear();
    advance(6.0);
    EXPECT_FALSE(pane.engine->playing());
    EXPECT_FALSE(pane.engine->tickPending());
    EXPECT_NEAR(pane.host->reports.back().first, 3.5, 0.1);
    size_t reports = pane.host->reports.size();
    advance(1.0);
    EXPECT_EQ(pane.host->reports.size(), reports);

    // The tone sounds from the first tick (0.1 s) to 3.6 s on the clock.
    std::vector<float> played = device->takePlayed();
    auto loud = [&](double from, double to) {
        size_t count = 0, total = 0;
        const size_t end = std::min(played.size(), static_cast<size_t>(to * 48000) * 2);
        for (size_t i = static_cast<size_t>(from * 48000) * 2; i < end; ++i, ++total)
            if (std::fabs(played[i]) > 0.001f) ++count;
        return total ? static_cast<double>(count) / total : 0.0;
    };
    EXPECT_GT(loud(3.2, 3.5), 0.9) << "the sound after the last picture is heard";
    EXPECT_LT(loud(3.8, 4.5), 0.01);
}

// A connection dropped at 45 % of the clip is taken up again; the pane plays to the real end.
TEST_F(PlayerEngineTest, ADroppedConnectionIsTakenUpAgainAndThePanePlaysToTheEnd)
{
    std::string path = served("sync.mp4");
    std::ifstream file(media("sync.mp4"), std::ios::binary | std::ios::ate);
    size_t size = static_cast<size_t>(file.tellg());
    sim->script("files/media/sync.mp4", schoolsim::SimScript::partialThenClose(size * 45 / 100));
    Pane& pane = open(path, false);
    ASSERT_TRUE(pane.engine->hasDecoder());
    pane.engine->viewDidAppear();
    for (int i = 0; i < 100 && pane.engine->playing(); ++i) advance(0.1);
    EXPECT_FALSE(pane.engine->playing());
    ASSERT_FALSE(pane.host->drawn.empty());
    EXPECT_NEAR(pane.host->drawn.back().position, 4.96, 1e-6) << "played past 45 % to the end";
    EXPECT_EQ(pane.host->drawn.size(), 125u);
}

// Joined clips whose sound changes layout or rate on the way play to their end in a pane, the
// sound heard to the end of the second clip.
TEST_F(PlayerEngineTest, SoundThatChangesShapeOnTheWayPlaysToTheEnd)
{
    device->followClock(true);
    for (const char* clip : {"join-layout.ts", "join-rate.ts"}) {
        SCOPED_TRACE(clip);
        Pane& pane = open(media(clip));
        pane.engine->viewDidAppear();
        advance(7.0);
        EXPECT_FALSE(pane.engine->playing());
        EXPECT_GT(pane.host->reports.back().first, 5.8);
        std::vector<float> played = device->takePlayed();
        size_t lastLoud = 0;
        for (size_t i = 0; i < played.size(); ++i)
            if (std::fabs(played[i]) > 0.001f) lastLoud = i;
        EXPECT_GT(static_cast<double>(lastLoud) / 2 / 48000, 5.8) << "heard to the end";
        dropPanes();
    }
}

// Sound whose rate changes on the way (mono 22.05 kHz then stereo 48 kHz; 44.1 kHz then 8 kHz)
// is heard whole: as long as the decoder gives it, within one of its frames.
TEST_F(PlayerEngineTest, SoundThatChangesRateIsHeardAsLongAsItDecodes)
{
    device->followClock(true);
    for (const char* clip : {"join-rate.ts", "join-rate-8k.ts"}) {
        SCOPED_TRACE(clip);
        const SoundLength decoded = decodedSound(media(clip));
        Pane& pane = open(media(clip));
        device->takePlayed();
        pane.engine->viewDidAppear();
        advance(7.5);
        EXPECT_FALSE(pane.engine->playing());
        EXPECT_NEAR(heardSeconds(device->takePlayed()), decoded.seconds, decoded.longestFrame);
        dropPanes();
    }
}

TEST_F(PlayerEngineTest, DestroyingPanesAgainstRunningBatches)
{
    for (int round = 0; round < 5; ++round) {
        Pane& pane = open(media("sync.mp4"));
        pane.engine->viewDidAppear();
        advance(0.3);
        pane.engine->setMoviePosition(2.0);
        RunLoop::main().advance(std::chrono::milliseconds(100));   // the seek is queued, not settled
        panes.pop_back();
        RunLoop::main().runPending();
    }
    SUCCEED();
}

TEST_F(PlayerEngineTest, AStalledStreamBuffersSilentlyUntilMoreThanTheMinimumArrives)
{
    // Pictures only: queued sound ahead of a stalled picture would count as something left.
    std::string path = served("sync-silent.mp4");
    sim->script("files/media/sync-silent.mp4", schoolsim::SimScript::partialThenStall(3000));
    Pane& pane = open(path);
    ASSERT_TRUE(pane.engine->hasDecoder());
    pane.engine->viewDidAppear();
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return sim->stalledCount() == 1; }));
    for (int i = 0; i < 500 && !pane.engine->buffered(); ++i) advance(0.01);
    ASSERT_TRUE(pane.engine->buffered());
    EXPECT_TRUE(pane.host->spinning);
    EXPECT_EQ(device->pull(64), std::vector<float>(128, 0.0f)) << "silent while buffering";

    sim->releaseStalls();
    // The rest is on its way: time moves once the read has it.
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return !pane.engine->decoder()->stalledInRead(); }));
    for (int i = 0; i < 500 && pane.engine->buffered(); ++i) advance(0.01);
    EXPECT_FALSE(pane.engine->buffered());
    EXPECT_FALSE(pane.host->spinning);
    EXPECT_TRUE(pane.engine->bufferedDuration() > pane.engine->minBufferedDuration() || pane.engine->reachedEnd());
}

}  // namespace
