#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// 16-bit linear PCM as the readers give it: interleaved samples in the machine's byte order.
struct PcmAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

}  // namespace platform
