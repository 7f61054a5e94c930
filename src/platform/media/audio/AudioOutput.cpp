/*
 * Bridges the panes' single fill callback to the mixer: activate() wraps this object in a Source
 * added to the mixer once, and every render the device pulls comes to fill(). fill() runs the
 * callback under fillMutex_ while playing and writes silence otherwise, so the mutex makes
 * clearing wait for a running fill. Replacing or clearing moves the old callback into a local
 * declared before the lock, so it is destroyed after unlocking, on the caller's thread.
 */
#include "platform/media/audio/AudioOutput.h"

#include "platform/media/audio/AudioDevice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioSource.h"

#include <algorithm>

namespace platform {

class AudioOutput::Source : public AudioSource {
public:
    explicit Source(AudioOutput& output) : output_(output) {}
    void render(float* out, int frames, int channels) override { output_.fill(out, frames, channels); }

private:
    AudioOutput& output_;
};

AudioOutput& AudioOutput::shared()
{
    static AudioOutput* output = new AudioOutput();   // lives for the process; the device thread uses it
    return *output;
}

bool AudioOutput::activate()
{
    if (!activated_) {
        source_ = std::make_shared<Source>(*this);
        AudioMixer::shared().add(source_);
        activated_ = true;
    }
    // No step can fail, so every call returns true.
    return true;
}

double AudioOutput::samplingRate() const { return AudioMixer::shared().device()->sampleRate(); }

int AudioOutput::numOutputChannels() const { return AudioMixer::shared().device()->channels(); }

void AudioOutput::setFillCallback(FillCallback callback, const void* owner)
{
    FillCallback old;
    std::lock_guard<std::mutex> lock(fillMutex_);
    old = std::move(callback_);
    callback_ = std::move(callback);
    owner_ = owner;
}

void AudioOutput::clearFillCallback()
{
    FillCallback old;
    std::lock_guard<std::mutex> lock(fillMutex_);
    old = std::move(callback_);
    callback_ = nullptr;
    owner_ = nullptr;
}

bool AudioOutput::clearFillCallback(const void* owner)
{
    FillCallback old;
    std::lock_guard<std::mutex> lock(fillMutex_);
    // With no callback, or one set by another owner, nothing changes and false is returned, so one
    // owner never clears another's callback.
    if (!callback_ || owner_ != owner) return false;
    old = std::move(callback_);
    callback_ = nullptr;
    owner_ = nullptr;
    return true;
}

bool AudioOutput::hasFillCallback() const
{
    std::lock_guard<std::mutex> lock(fillMutex_);
    return static_cast<bool>(callback_);
}

void AudioOutput::play()
{
    activate();
    playing_ = true;
}

void AudioOutput::pause() { playing_ = false; }

void AudioOutput::fill(float* out, int frames, int channels)
{
    std::lock_guard<std::mutex> lock(fillMutex_);
    if (playing_ && callback_) callback_(out, frames, channels);
    else std::fill(out, out + static_cast<long>(frames) * channels, 0.0f);
}

void AudioOutput::reset()
{
    // The source stays in the mixer; paused and without a callback, it renders silence.
    pause();
    clearFillCallback();
}

}  // namespace platform
