#include "platform/media/audio/ClipSource.h"

#include <algorithm>

namespace platform {

ClipSource::ClipSource(std::vector<float> samples, int channels) : samples_(std::move(samples)), channels_(channels) {}

void ClipSource::render(float* out, int frames, int channels)
{
    // A device that changed its channel count since the clip was converted gets silence.
    if (channels != channels_) return;
    const size_t position = position_.load();
    const size_t wanted = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    const size_t count = std::min(wanted, samples_.size() - std::min(position, samples_.size()));
    std::copy_n(samples_.begin() + static_cast<long>(position), count, out);
    position_ = position + count;
}

}  // namespace platform
