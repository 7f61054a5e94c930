#include "platform/media/audio/AudioDevice.h"

#include "platform/media/audio/PcmAudio.h"

#include <algorithm>

namespace platform {

namespace {

// The sample of one output channel at an input frame: a mono input feeds every channel, a
// wider input gives its first channels, and a mono output takes the average of the input.
float channelSample(const int16_t* frame, int inChannels, int outChannel, int outChannels)
{
    constexpr float kScale = 1.0f / 32768.0f;
    if (outChannels == 1 && inChannels > 1) {
        float sum = 0;
        for (int c = 0; c < inChannels; ++c) sum += frame[c];
        return sum / static_cast<float>(inChannels) * kScale;
    }
    return frame[std::min(outChannel, inChannels - 1)] * kScale;
}

}  // namespace

size_t AudioDevice::convertibleFrames(size_t frames, int rate)
{
    return PcmAudio::takesRate(rate) ? std::min(frames, PcmAudio::longestFrames(rate)) : 0;
}

// Linear interpolation between neighbouring frames; at the same rate it is an exact copy.
std::vector<float> AudioDevice::convert(const int16_t* samples, size_t frames, int rate, int inChannels) const
{
    const int outRate = sampleRate();
    const int outChannels = channels();
    frames = convertibleFrames(frames, rate);
    if (frames == 0 || inChannels <= 0 || outRate <= 0 || outChannels <= 0) return {};
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) * outRate / rate);
    std::vector<float> out(outFrames * static_cast<size_t>(outChannels));
    const double step = static_cast<double>(rate) / outRate;
    for (size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * step;
        const size_t index = std::min(static_cast<size_t>(position), frames - 1);
        const size_t next = std::min(index + 1, frames - 1);
        const float weight = static_cast<float>(position - static_cast<double>(index));
        const int16_t* a = samples + index * static_cast<size_t>(inChannels);
        const int16_t* b = samples + next * static_cast<size_t>(inChannels);
        for (int c = 0; c < outChannels; ++c) {
            const float first = channelSample(a, inChannels, c, outChannels);
            const float value = weight == 0 ? first : first + (channelSample(b, inChannels, c, outChannels) - first) * weight;
            out[i * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] = value;
        }
    }
    return out;
}

}  // namespace platform
