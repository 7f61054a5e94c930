/*
 * Keeps decoded frames in order under a mutex, tracking their total duration and the furthest end
 * position; the serial set by flush turns away frames pushed for an earlier one.
 */
#include "platform/media/FrameQueue.h"

#include <algorithm>

namespace platform {

bool FrameQueue::push(MovieFrameRef frame, int serial)
{
    std::lock_guard lock(mutex_);
    // A frame decoded before the last flush carries the old serial and is refused.
    if (serial != serial_) return false;
    duration_ += frame->duration;
    end_ = std::max(end_, frame->position + frame->duration);
    frames_.push_back(std::move(frame));
    return true;
}

MovieFrameRef FrameQueue::pop()
{
    std::lock_guard lock(mutex_);
    return frames_.empty() ? nullptr : popLocked();
}

MovieFrameRef FrameQueue::popLocked()
{
    // Callers hold the lock and have checked the queue is not empty.
    MovieFrameRef first = std::move(frames_.front());
    frames_.pop_front();
    // Sums of seconds do not come back to 0 exactly: an empty queue holds nothing.
    duration_ = frames_.empty() ? 0 : duration_ - first->duration;
    return first;
}

void FrameQueue::flush(int serial)
{
    std::deque<MovieFrameRef> dropped;
    std::lock_guard lock(mutex_);
    // The frames are released after the lock, since dropped outlives the guard.
    dropped.swap(frames_);
    serial_ = serial;
    duration_ = 0;
    end_ = 0;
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

double FrameQueue::end() const
{
    std::lock_guard lock(mutex_);
    return end_;
}

}  // namespace platform
