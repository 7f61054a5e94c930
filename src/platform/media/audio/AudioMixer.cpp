/*
 * Holds the process's one device and the list of sounding sources, and sums the sources into each
 * buffer the device pulls. Two locks split the work: deviceMutex_ guards the device and whether
 * its playback is open, while sourcesMutex_ guards the list and is held across a whole render, so
 * a removal waits out any render in progress. The first add opens playback, and setDevice reopens
 * it on the new device when it was open.
 */
#include "platform/media/audio/AudioMixer.h"

#include "platform/media/audio/AudioDevice.h"
#include "platform/media/audio/AudioSource.h"
#include "platform/media/audio/NullAudioDevice.h"

#include <algorithm>

namespace platform {

AudioMixer& AudioMixer::shared()
{
    static AudioMixer* mixer = new AudioMixer();   // lives for the process; device threads use it
    return *mixer;
}

std::shared_ptr<AudioDevice> AudioMixer::device()
{
    std::lock_guard<std::mutex> lock(deviceMutex_);
    // Made on first demand, so a caller asking before any device is chosen still gets one to query
    // for rate and channels.
    if (!device_) device_ = std::make_shared<NullAudioDevice>();
    return device_;
}

void AudioMixer::setDevice(std::shared_ptr<AudioDevice> device)
{
    // Declared before the lock, so the replaced device is destroyed only after the lock is
    // released.
    std::shared_ptr<AudioDevice> old;
    std::lock_guard<std::mutex> lock(deviceMutex_);
    if (device_ == device) return;
    if (device_ && playbackOpen_) device_->closePlayback();
    old = std::move(device_);
    device_ = std::move(device);
    // The flag is cleared first because openPlaybackLocked returns at once while it is set; the
    // new device then opens with the same render.
    if (playbackOpen_) {
        playbackOpen_ = false;
        openPlaybackLocked();
    }
}

void AudioMixer::openPlaybackLocked()
{
    if (playbackOpen_) return;
    if (!device_) device_ = std::make_shared<NullAudioDevice>();
    AudioDevice* device = device_.get();
    // The render holds the raw device, which device_ keeps alive until setDevice closes its
    // playback; the flag keeps whether opening succeeded, so a failed open is tried again by the
    // next add.
    playbackOpen_ = device->openPlayback([this, device](float* out, int frames) {
        render(out, frames, device->channels());
    });
}

void AudioMixer::add(std::shared_ptr<AudioSource> source)
{
    if (!source) return;
    {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
    }
    std::lock_guard<std::mutex> lock(deviceMutex_);
    openPlaybackLocked();
}

void AudioMixer::remove(const AudioSource* source)
{
    // Outlives the locked block, so if the mixer held the last reference, the source is destroyed
    // on the caller's thread after unlocking, never inside a render.
    std::shared_ptr<AudioSource> released;
    {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; });
        if (it == sources_.end()) return;
        released = std::move(*it);
        sources_.erase(it);
    }
}

bool AudioMixer::contains(const AudioSource* source) const
{
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    return std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; });
}

size_t AudioMixer::playing() const
{
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    return sources_.size();
}

void AudioMixer::render(float* out, int frames, int channels)
{
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    std::fill(out, out + count, 0.0f);
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    if (scratch_.size() < count) scratch_.resize(count);
    for (const auto& source : sources_) {
        // Each source writes into zeroed scratch and is added to out, which starts at zero, so no
        // sources give silence.
        std::fill(scratch_.begin(), scratch_.begin() + static_cast<long>(count), 0.0f);
        source->render(scratch_.data(), frames, channels);
        for (size_t i = 0; i < count; ++i) out[i] += scratch_[i];
    }
}

}  // namespace platform
