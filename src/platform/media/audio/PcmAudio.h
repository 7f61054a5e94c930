#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// 16-bit linear PCM as the readers give it: interleaved samples in the machine's byte order.
struct PcmAudio {
    // The rates a sound device takes; a clip at any other rate is unreadable.
    static constexpr int kLowestRate = 4000;
    static constexpr int kHighestRate = 192000;
    // The longest clip read or converted: a voice note lasts seconds to minutes, so a longer
    // clip plays its first ten minutes (a hostile one would otherwise take gigabytes).
    static constexpr int kLongestSeconds = 600;

    static constexpr bool takesRate(double rate) { return rate >= kLowestRate && rate <= kHighestRate; }
    // The frames of the longest clip at a rate.
    static constexpr size_t longestFrames(int rate) { return static_cast<size_t>(kLongestSeconds) * static_cast<size_t>(rate); }

    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

}  // namespace platform
