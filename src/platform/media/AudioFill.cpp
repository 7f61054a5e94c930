/*
 * Copies queued audio frames into the output buffer under one mutex, carrying a part-played frame
 * across calls through current_ and a byte offset. When following pictures, a clock built from the
 * last picture shown plus the sound played since decides whether the queue's first frame is held,
 * dropped or taken.
 */
#include "platform/media/AudioFill.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

void AudioFill::setSampleRate(double rate)
{
    std::lock_guard lock(mutex_);
    // A non-positive rate gives 0 seconds per frame, so the clock stops advancing.
    secondsPerFrame_ = rate > 0 ? 1 / rate : 0;
}

void AudioFill::showPicture(double start, double end)
{
    std::lock_guard lock(mutex_);
    pictureStart_ = start;
    pictureEnd_ = std::max(start, end);
    sinceShown_ = 0;
}

double AudioFill::fill(float* data, int numFrames, int numChannels, FrameQueue& queue, bool followPictures)
{
    double taken = -std::numeric_limits<double>::infinity();
    const size_t frameBytes = static_cast<size_t>(std::max(numChannels, 0)) * sizeof(float);
    std::lock_guard lock(mutex_);
    // Read before this call's frames are counted, and never past the picture's end.
    const double clock = std::min(pictureStart_ + sinceShown_, pictureEnd_);
    if (followPictures && numFrames > 0) sinceShown_ += numFrames * secondsPerFrame_;
    while (numFrames > 0 && frameBytes > 0) {
        if (!current_) {
            MovieFrameRef next = queue.takeFirst([followPictures, clock](const MovieFrame& first, size_t count) {
                if (!followPictures) return FrameQueue::Verdict::Take;
                double delta = clock - first.position;
                // At clock 5.0 a frame at 5.25 is 0.25 ahead and waits; one at 4.8 is 0.2 behind
                // and is dropped unless it is the only frame queued.
                if (delta < -kSyncWindow) return FrameQueue::Verdict::Keep;   // ahead: held back
                if (delta > kSyncWindow && count > 1) return FrameQueue::Verdict::Drop;   // behind
                return FrameQueue::Verdict::Take;
            });
            if (!next) break;
            taken = next->position;
            current_ = std::static_pointer_cast<AudioFrame>(next);
            currentPos_ = 0;
        }
        const size_t total = current_->samples.size() * sizeof(float);
        const size_t left = total - std::min(total, currentPos_);
        // Counted in bytes: at 2 channels 512 frames ask 4096; a frame with 4000 left gives them
        // all, 500 frames fill, and the next frame is taken.
        const size_t copy = std::min(static_cast<size_t>(numFrames) * frameBytes, left);
        std::memcpy(data, reinterpret_cast<const char*>(current_->samples.data()) + currentPos_, copy);
        const size_t filled = copy / frameBytes;
        data += filled * numChannels;
        numFrames -= static_cast<int>(filled);
        if (copy < left) {
            currentPos_ += copy;
        } else {
            current_.reset();
            currentPos_ = 0;
        }
    }
    // Whatever the queue could not supply is silence.
    std::fill(data, data + static_cast<size_t>(std::max(numFrames, 0)) * std::max(numChannels, 0), 0.0f);
    return taken;
}

void AudioFill::drop()
{
    std::shared_ptr<AudioFrame> dropped;
    std::lock_guard lock(mutex_);
    // dropped is destroyed after the lock guard, so the frame is released outside the lock.
    dropped = std::move(current_);
    currentPos_ = 0;
}

}  // namespace platform
