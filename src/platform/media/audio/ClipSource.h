#pragma once

#include "platform/media/audio/AudioSource.h"

#include <atomic>
#include <vector>

namespace platform {

// A clip already converted to the device's format, played once from its start.
class ClipSource : public AudioSource {
public:
    ClipSource(std::vector<float> samples, int channels);
    void render(float* out, int frames, int channels) override;
    bool finished() const { return position_.load() >= samples_.size(); }
    size_t sampleCount() const { return samples_.size(); }

private:
    const std::vector<float> samples_;
    const int channels_;
    std::atomic<size_t> position_{0};
};

}  // namespace platform
