#pragma once

#include "platform/media/audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Timer;

// The sound card of tests and headless runs. Nothing plays by itself: playback is pulled by the
// test (pull()), by the run loop's clock (followClock()) or by a thread at the nominal rate
// (startPulling()). Capture yields a tone, 8 samples for every millisecond of the run loop's
// clock while it is open, delivered on the run loop; or, when told, refuses to open.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 44100, int channels = 2);
    ~NullAudioDevice() override;

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    void setFormat(int sampleRate, int channels);

    bool openPlayback(Render render) override;
    void closePlayback() override;
    bool playbackOpen() const;

    bool openCapture(Capture capture) override;
    void closeCapture() override;
    void setCaptureFails(bool fails) { captureFails_ = fails; }
    bool captureOpen() const { return static_cast<bool>(capture_); }

    // Renders frames now and gives back what was mixed (silence while playback is closed).
    std::vector<float> pull(int frames);

    // While on, every 10 ms of the run loop's clock pulls the frames that time holds, keeping
    // them for takePlayed() when asked to (a test's ear); the program's own null device keeps
    // nothing, or what it played would grow for as long as it runs.
    void followClock(bool on, bool keepPlayed = true);
    std::vector<float> takePlayed();

    // A thread pulls blocks at the nominal rate of the wall clock until stopPulling().
    void startPulling(int blockFrames = 256);
    void stopPulling();

    // The capture's tone at a sample index.
    static int16_t toneSample(uint64_t index);

private:
    void pullByClock();
    void deliverCapture();

    std::atomic<int> sampleRate_;
    std::atomic<int> channels_;

    mutable std::mutex renderMutex_;   // held while rendering
    Render render_;

    std::shared_ptr<Timer> clockTimer_;
    int64_t clockStartMicros_ = 0;
    uint64_t clockFrames_ = 0;
    bool keepPlayed_ = true;
    std::vector<float> played_;

    std::thread puller_;
    std::atomic<bool> pulling_{false};

    bool captureFails_ = false;
    Capture capture_;
    std::shared_ptr<Timer> captureTimer_;
    int64_t captureStartMicros_ = 0;
    uint64_t captured_ = 0;
};

}  // namespace platform
