#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class AudioDevice;
class AudioSource;

// The process's one route to the sound card: it holds the device in use and adds up the
// sounds that play together. The device's playback opens with the first sound.
class AudioMixer {
public:
    static AudioMixer& shared();

    // The device in use; a null device until one is set.
    std::shared_ptr<AudioDevice> device();
    // Moves every sound to another device (the program's choice at start, or a test's).
    void setDevice(std::shared_ptr<AudioDevice> device);

    void add(std::shared_ptr<AudioSource> source);
    // Returns once the source is no longer being rendered; the mixer's hold on it is released
    // on the caller's thread.
    void remove(const AudioSource* source);
    bool contains(const AudioSource* source) const;
    // How many sounds are being mixed now.
    size_t playing() const;

private:
    AudioMixer() = default;
    void render(float* out, int frames, int channels);
    void openPlaybackLocked();

    mutable std::mutex deviceMutex_;   // device_ and whether its playback is open
    std::shared_ptr<AudioDevice> device_;
    bool playbackOpen_ = false;

    mutable std::mutex sourcesMutex_;  // held while rendering
    std::vector<std::shared_ptr<AudioSource>> sources_;
    std::vector<float> scratch_;
};

}  // namespace platform
