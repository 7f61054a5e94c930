#pragma once

namespace platform {

// One sound the mixer adds to the output: the shared output of the player panes, or a clip.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Writes frames x channels interleaved samples into out (silence when it has none); runs on
    // the device's thread, under the mixer's lock.
    virtual void render(float* out, int frames, int channels) = 0;
};

}  // namespace platform
