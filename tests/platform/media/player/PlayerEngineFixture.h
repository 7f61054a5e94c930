#pragma once

// The player engine driven on the test clock: panes with a host that records what the engine
// asks of it, and the null device at 48 kHz stereo; clips served over http by the simulator.
#include "SimHttpServer.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/player/PlayerEngine.h"
#include "platform/media/player/SampleMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

using namespace platform;

// What a pane may hold of decoded sound, whatever its stream holds.
constexpr double kMostQueuedSoundSeconds = 2.0;

inline std::string media(const std::string& name) { return sampleMedia(name); }

inline const PlayerParameterKeys kKeys{"Min", "Max", "NoDeinterlace"};

// What the pane would do with the engine's calls, as a trace a test reads.
struct RecordingHost : PlayerEngineHost {
    struct Drawn {
        double clock;
        double position;
        int width = 0;
    };
    std::vector<Drawn> drawn;
    std::vector<std::pair<double, double>> reports;
    std::vector<double> reportClock;
    bool spinning = false;
    int spinStarts = 0;
    int ready = 0, failed = 0, outOfMemoryAlerts = 0, artworks = 0;

    static double clock() { return std::chrono::duration<double>(RunLoop::main().now()).count(); }
    void drawVideoFrame(const std::shared_ptr<VideoFrame>& frame) override { drawn.push_back({clock(), frame->position, frame->width}); }
    void drawArtwork(const ArtworkFrame&) override { ++artworks; }
    void setSpinning(bool on) override
    {
        if (on && !spinning) ++spinStarts;
        spinning = on;
    }
    bool isSpinning() const override { return spinning; }
    void reportPosition(double position, double duration) override
    {
        reports.emplace_back(position, duration);
        reportClock.push_back(clock());
    }
    void decoderReady() override { ++ready; }
    void decoderFailed() override { ++failed; }
    void outOfMemory() override { ++outOfMemoryAlerts; }
};

// The seconds of sound a clip decodes to at the fixture's 48 kHz stereo, counting only samples
// that are not silent, and its longest frame.
struct SoundLength {
    double seconds = 0;
    double longestFrame = 0;
};

// Stereo sample frames with a sound in either channel, in seconds at 48 kHz.
inline double heardSeconds(const std::vector<float>& samples)
{
    size_t loud = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        if (samples[i] != 0.0f || samples[i + 1] != 0.0f) ++loud;
    return static_cast<double>(loud) / 48000;
}

inline SoundLength decodedSound(const std::string& path)
{
    MediaDecoder decoder;
    decoder.setAudioFormat(48000, 2);
    SoundLength length;
    if (!decoder.openFile(path)) return length;
    for (int guard = 0; guard < 10000 && !decoder.isEOF(); ++guard)
        for (auto& frame : decoder.decodeFrames(0.1))
            if (frame->type == MovieFrameType::Audio) {
                const auto& samples = static_cast<const AudioFrame&>(*frame).samples;
                length.seconds += heardSeconds(samples);
                length.longestFrame = std::max(length.longestFrame, static_cast<double>(samples.size()) / 2 / 48000);
            }
    return length;
}

struct Pane {
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<PlayerEngine> engine;
};

class PlayerEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        device = std::make_shared<NullAudioDevice>(48000, 2);
        AudioMixer::shared().setDevice(device);
        AudioOutput::shared().reset();
    }
    void TearDown() override
    {
        dropPanes();
        RunLoop::main().runPending();
        device->followClock(false);
        AudioOutput::shared().reset();
        if (sim) sim->stop();
    }

    // The address of a sample clip served by the simulator (started on a port of its own the
    // first time).
    std::string served(const std::string& name)
    {
        if (!sim) {
            sim = std::make_unique<schoolsim::SimHttpServer>(SCHOOL_SIM_DATA_DIR, SCHOOL_SIM_GENERATED_DIR, nullptr);
            EXPECT_TRUE(sim->start("127.0.0.1", 0));
        }
        return sim->baseUrl() + "files/media/" + name;
    }

    Pane& open(const std::string& path, bool audio = true, Value parameters = Value())
    {
        Pane& pane = panes.emplace_back();
        pane.engine = PlayerEngine::create(path, parameters, audio, kKeys, &history);
        pane.engine->setHost(pane.host);
        EXPECT_TRUE(RunLoop::main().pumpUntil([&] { return !pane.engine->opening(); }));
        return pane;
    }

    // The panes go as the product's do: each engine let go. The engines are waited
    // for until they have ended (their sides, and the look beside playback their decoder runs),
    // so none reads, decodes or ticks beside the next case, nor from a server about to stop.
    // A seek still waiting to start holds its engine until its moment: time moves on for it.
    void dropPanes()
    {
        std::vector<std::weak_ptr<PlayerEngine>> engines;
        for (Pane& pane : panes) {
            if (!pane.engine) continue;
            pane.engine->letGo();
            engines.push_back(pane.engine);
        }
        panes.clear();
        auto gone = [&] {
            return std::all_of(engines.begin(), engines.end(), [](const auto& engine) { return engine.expired(); });
        };
        auto waitingOnTheClock = [&] {
            for (const auto& weak : engines)
                if (auto engine = weak.lock(); engine && RunLoop::main().hasPendingPerform(engine.get(), "updatePosition"))
                    return true;
            return false;
        };
        for (int step = 0; step < 100 && !gone(); ++step) {
            ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return gone() || waitingOnTheClock(); })) << "the engines ended";
            if (!gone()) RunLoop::main().advance(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(gone()) << "the engines ended";
    }

    // Lets every pane's reading and decoding sides finish what they were given before time moves on.
    void settle()
    {
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] {
            for (auto& pane : panes)
                if (!pane.engine->decodeQueueSettled()) return false;
            return true;
        }));
        RunLoop::main().runPending();
    }

    // Moves the test clock in 10 ms steps, the panes' sides settled before each.
    void advance(double secs)
    {
        for (int step = 0; step < static_cast<int>(std::lround(secs * 100)); ++step) {
            settle();
            RunLoop::main().advance(std::chrono::milliseconds(10));
        }
        settle();
    }

    // Seeks the pane there and moves the test clock on (at most 30 s) until the first picture after
    // the seek is drawn: *landed; false when none came.
    [[nodiscard]] bool seekToFirstPicture(Pane& pane, double target, RecordingHost::Drawn* landed)
    {
        const size_t shown = pane.host->drawn.size();
        pane.engine->setMoviePosition(target);
        for (int i = 0; i < 3000 && pane.host->drawn.size() == shown; ++i) advance(0.01);
        if (pane.host->drawn.size() == shown) return false;
        *landed = pane.host->drawn[shown];
        return true;
    }

    std::shared_ptr<NullAudioDevice> device;
    PlayerEngine::PositionHistory history;
    std::deque<Pane> panes;
    std::unique_ptr<schoolsim::SimHttpServer> sim;
};

}  // namespace enginetest
