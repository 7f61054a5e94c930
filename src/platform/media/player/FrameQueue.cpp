/*
 * Frames come in through push, which drops any whose serial is not the one the last flush set, and
 * leave through pop, takeFirst or flush. The first two go through popLocked, which keeps the
 * seconds and bytes figures in step and sets them to 0 once the queue is empty. Every member takes
 * the one mutex.
 */
#include "platform/media/player/FrameQueue.h"

#include <algorithm>

namespace platform {

bool FrameQueue::push(MovieFrameRef frame, int serial)
{
    std::lock_guard lock(mutex_);
    if (serial != serial_) return false;
    duration_ += frame->duration;
    bytes_ += frame->bytes();
    const double frameEnd = frame->position + frame->duration;
    // Within one span the end only grows. A new span, or the first frame after a flush, starts
    // afresh: with end 5.0 in span 1, a frame at 3.0 lasting 0.5 leaves 5.0 in span 1 but makes
    // 3.5 in span 2.
    end_ = ended_ && frame->span == endSpan_ ? std::max(end_, frameEnd) : frameEnd;
    endSpan_ = frame->span;
    ended_ = true;
    frames_.push_back(std::move(frame));
    return true;
}

MovieFrameRef FrameQueue::pop()
{
    std::lock_guard lock(mutex_);
    return frames_.empty() ? nullptr : popLocked();
}

MovieFrameRef FrameQueue::first() const
{
    std::lock_guard lock(mutex_);
    return frames_.empty() ? nullptr : frames_.front();
}

MovieFrameRef FrameQueue::popLocked()
{
    MovieFrameRef first = std::move(frames_.front());
    frames_.pop_front();
    // Sums of seconds do not come back to 0 exactly: an empty queue holds nothing.
    duration_ = frames_.empty() ? 0 : duration_ - first->duration;
    // The min keeps the unsigned count from wrapping below zero.
    bytes_ = frames_.empty() ? 0 : bytes_ - std::min(bytes_, first->bytes());
    return first;
}

void FrameQueue::flush(int serial)
{
    // Declared before the lock, so the dropped frames are freed only after the mutex is released.
    std::deque<MovieFrameRef> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(frames_);
    serial_ = serial;
    duration_ = 0;
    bytes_ = 0;
    end_ = 0;
    endSpan_ = 0;
    ended_ = false;
}

size_t FrameQueue::size() const
{
    std::lock_guard lock(mutex_);
    return frames_.size();
}

double FrameQueue::duration() const
{
    std::lock_guard lock(mutex_);
    return duration_;
}

size_t FrameQueue::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

double FrameQueue::end() const
{
    std::lock_guard lock(mutex_);
    return end_;
}

}  // namespace platform
