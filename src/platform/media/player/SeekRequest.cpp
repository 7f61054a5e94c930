/*
 * Holds the main loop's seek requests under one mutex, so the reading side takes each at most
 * once; each record replaces any waiting target and numbers it one past the latest serial.
 */
#include "platform/media/player/SeekRequest.h"

namespace platform {

int SeekRequest::record(Target target)
{
    std::lock_guard lock(mutex_);
    return recordLocked(target);
}

int SeekRequest::recordLocked(Target target)
{
    // After requests 1 and 2, the next is 3, even when 2 was never taken.
    target.serial = serial_.load() + 1;
    waiting_ = target;
    serial_ = target.serial;
    return target.serial;
}

int SeekRequest::seekTo(double position) { return record({position, -1e300, 0}); }

int SeekRequest::resumeAfter(double position) { return record({position, position, 0}); }

int SeekRequest::seekBy(double amount, double from)
{
    std::lock_guard lock(mutex_);
    // Moves add up while one waits: from 10, seekBy(5) twice targets 20, not 15.
    double base = waiting_ ? waiting_->position : from;
    return recordLocked({base + amount, -1e300, 0});
}

std::optional<SeekRequest::Target> SeekRequest::take()
{
    std::lock_guard lock(mutex_);
    std::optional<Target> taken;
    taken.swap(waiting_);
    return taken;
}

bool SeekRequest::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_.has_value();
}

}  // namespace platform
