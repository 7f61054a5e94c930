/*
 * Copies queued sound frames into the output buffer under one mutex, keeping a partly copied frame
 * and its byte offset between calls. setSampleRate and showPicture set the clock that fill reads.
 * fill advances that clock by each block's length, picks frames through the queue's verdict
 * callback, pads what is left with silence and records whether sound was held back. drop clears
 * the partial frame.
 */
#include "platform/media/player/AudioFill.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

void AudioFill::setSampleRate(double rate)
{
    std::lock_guard lock(mutex_);
    secondsPerFrame_ = rate > 0 ? 1 / rate : 0;
}

void AudioFill::showPicture(double start, double end, int span)
{
    std::lock_guard lock(mutex_);
    pictureStart_ = start;
    pictureEnd_ = std::max(start, end);
    sinceShown_ = 0;
    if (span != pictureSpan_) spanWaited_ = 0;
    pictureSpan_ = span;
}

double AudioFill::fill(float* data, int numFrames, int numChannels, FrameQueue& queue, bool followPictures)
{
    double taken = -std::numeric_limits<double>::infinity();
    const size_t frameBytes = static_cast<size_t>(std::max(numChannels, 0)) * sizeof(float);
    std::lock_guard lock(mutex_);
    // The clock stops at the picture's end: with start 10, end 12 and 3 s written since it was
    // shown, it reads 12.
    const double clock = std::min(pictureStart_ + sinceShown_, pictureEnd_);
    const double blockSeconds = std::max(numFrames, 0) * secondsPerFrame_;
    // The clock is read before this advance, so the block is judged at its first sample.
    if (followPictures) sinceShown_ += blockSeconds;
    const int span = pictureSpan_;
    const bool waitForSpan = spanWaited_ < kSpanWait;
    bool waitedForSpan = false;
    bool held = false;
    while (numFrames > 0 && frameBytes > 0) {
        if (!current_) {
            MovieFrameRef next = queue.takeFirst([&](const MovieFrame& first, size_t count) {
                if (!followPictures) return FrameQueue::Verdict::Take;
                if (span != kAnySpan && first.span < span) return FrameQueue::Verdict::Take;   // its pictures are gone
                if (span != kAnySpan && first.span > span && waitForSpan) {
                    waitedForSpan = true;   // its pictures are still to come
                    held = true;
                    return FrameQueue::Verdict::Keep;
                }
                double delta = clock - first.position;
                if (delta < -kSyncWindow) {
                    held = true;   // ahead: held back
                    return FrameQueue::Verdict::Keep;
                }
                // A late frame is dropped only while another is queued behind it, so the last one
                // still plays instead of silence.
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
        const size_t copy = std::min(static_cast<size_t>(numFrames) * frameBytes, left);
        std::memcpy(data, reinterpret_cast<const char*>(current_->samples.data()) + currentPos_, copy);
        const size_t filled = copy / frameBytes;
        data += filled * numChannels;
        numFrames -= static_cast<int>(filled);
        // A frame not used up keeps its offset for the next call. Otherwise the next pass takes a
        // fresh frame.
        if (copy < left) {
            currentPos_ += copy;
        } else {
            current_.reset();
            currentPos_ = 0;
        }
    }
    std::fill(data, data + static_cast<size_t>(std::max(numFrames, 0)) * std::max(numChannels, 0), 0.0f);
    // Only blocks that held sound for a later span count toward kSpanWait. Once that much has been
    // written, the wait ends until showPicture names a different span.
    if (waitedForSpan) spanWaited_ += blockSeconds;
    holding_ = held;
    return taken;
}

void AudioFill::drop()
{
    // Declared before the lock, so the frame is released after the mutex is unlocked.
    std::shared_ptr<AudioFrame> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::move(current_);
    currentPos_ = 0;
    holding_ = false;
}

}  // namespace platform
