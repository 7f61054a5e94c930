#pragma once

#include "platform/media/FrameQueue.h"
#include "platform/media/MovieFrame.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace platform {

// Plays a pane's decoded sound out into the audio output's buffers, on the audio thread: frame
// after frame from the queue, a frame partly copied going on in the next call. Following a
// picture, sound more than the window ahead of it waits (silence), and sound behind it is
// dropped frame by frame while more is queued.
class AudioFill {
public:
    static constexpr double kSyncWindow = 0.1;

    // Writes frames × channels samples. picture: the position of the picture to follow, none
    // to play the sound as it comes. Returns the position of the last frame taken, or a
    // negative infinity when none was.
    double fill(float* data, int numFrames, int numChannels, FrameQueue& queue, const double* picture);
    // Drops the frame being played out (the queue was emptied for a seek).
    void drop();

private:
    // The fill takes the queue's lock inside this one; nothing takes them the other way round.
    std::mutex mutex_;
    std::shared_ptr<AudioFrame> current_;
    size_t currentPos_ = 0;
};

}  // namespace platform
