/*
 * Holds the keep-awake flag and tells its one follower only on a change; a new follower hears the
 * current value at once.
 */
#include "platform/device/KeepAwake.h"

namespace platform {

KeepAwake& KeepAwake::shared()
{
    static KeepAwake keepAwake;
    return keepAwake;
}

void KeepAwake::setOn(bool on)
{
    bool changed = on != on_;
    on_ = on;
    if (changed && follower_) follower_(on);
}

void KeepAwake::setFollower(std::function<void(bool)> follower)
{
    follower_ = std::move(follower);
    if (follower_) follower_(on_);
}

}  // namespace platform
