#pragma once

#include "platform/media/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

// The desktop's sound card through SDL: playback as floats at the device's own rate, capture
// converted by SDL to 8000 Hz mono 16-bit, and clips converted with SDL's audio stream.
class SdlAudioDevice : public AudioDevice {
public:
    // Nothing when SDL opens no playback device. The rate and channels are asked for; the
    // device may choose others.
    static std::shared_ptr<SdlAudioDevice> open(int sampleRate = 48000, int channels = 2);
    ~SdlAudioDevice() override;

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }

    bool openPlayback(Render render) override;
    void closePlayback() override;
    bool openCapture(Capture capture) override;
    void closeCapture() override;

    std::vector<float> convert(const int16_t* samples, size_t frames, int rate, int channels) const override;

private:
    SdlAudioDevice() = default;
    static void playbackCallback(void* self, uint8_t* stream, int length);
    static void captureCallback(void* self, uint8_t* stream, int length);

    uint32_t playbackId_ = 0;
    uint32_t captureId_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    Render render_;     // guarded by SDL's lock of the playback device
    Capture capture_;   // guarded by SDL's lock of the capture device
};

}  // namespace platform
