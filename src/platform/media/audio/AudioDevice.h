#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A sound card as the audio layer sees it: one playback stream of interleaved 32-bit floats at
// the device's rate and channel count, pulled from a render function on the device's thread, and
// one capture stream of 8000 Hz mono 16-bit samples, the only format the recorder asks for.
class AudioDevice {
public:
    // Writes frames x channels() interleaved samples into out.
    using Render = std::function<void(float* out, int frames)>;
    // Captured 8000 Hz mono samples, in order.
    using Capture = std::function<void(const int16_t* samples, size_t count)>;

    static constexpr int kCaptureRate = 8000;

    virtual ~AudioDevice() = default;

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    virtual bool openPlayback(Render render) = 0;
    // Returns once no render runs and none will.
    virtual void closePlayback() = 0;

    // False when no capture opens at 8000 Hz mono 16-bit.
    virtual bool openCapture(Capture capture) = 0;
    // Returns once every sample captured so far has been delivered; none follows.
    virtual void closeCapture() = 0;

    // 16-bit PCM of a rate a device takes (PcmAudio; any other gives nothing) and any channel
    // count made into this device's floats: its first frames up to the longest clip.
    virtual std::vector<float> convert(const int16_t* samples, size_t frames, int rate, int channels) const;

protected:
    // The input frames convert() takes: none at a rate no device takes, else up to the longest clip.
    static size_t convertibleFrames(size_t frames, int rate);
};

}  // namespace platform
