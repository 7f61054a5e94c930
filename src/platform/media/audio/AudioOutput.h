#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// The one audio output of the process that the player panes share. A pane installs a fill
// callback and starts the output; the callback runs on the device's thread and writes
// frames x channels interleaved 32-bit floats. Pausing it silences only the panes: clips
// played by AudioPlayer go on.
class AudioOutput {
public:
    using FillCallback = std::function<void(float* data, int numFrames, int numChannels)>;

    static AudioOutput& shared();

    // Sets the output up on the first call; it then stays active.
    bool activate();
    bool activated() const { return activated_; }

    // The device's rate and channel count, which the callback is asked to fill.
    double samplingRate() const;
    int numOutputChannels() const;

    // Replaces the callback; the one replaced is released here, on the caller's thread.
    void setFillCallback(FillCallback callback, const void* owner = nullptr);
    // Both return once no fill is running; the callback is released on the caller's thread,
    // never on the device's (it may hold a pane). The second clears only the owner's callback.
    void clearFillCallback();
    bool clearFillCallback(const void* owner);
    bool hasFillCallback() const;

    void play();
    void pause();
    bool playing() const { return playing_; }

    // Pauses and clears (tests start clean).
    void reset();

private:
    AudioOutput() = default;
    class Source;
    void fill(float* out, int frames, int channels);

    std::shared_ptr<Source> source_;
    bool activated_ = false;
    std::atomic<bool> playing_{false};

    mutable std::mutex fillMutex_;   // held while the callback runs
    FillCallback callback_;
    const void* owner_ = nullptr;
};

}  // namespace platform
