/*
 * Times an animation with run-loop timers. The changes are applied immediately, or when the delay
 * has passed. A one-shot timer calls finish after the duration. finish runs the completion once,
 * with true; cancel runs it with false. motion_ lives from run until finish.
 */
#include "platform/ui/Animation.h"

#include "platform/base/RunLoop.h"

namespace platform {

std::shared_ptr<Animation> Animation::run(double duration, std::function<void()> changes,
                                          std::function<void(bool)> completion, double delay)
{
    auto animation = std::make_shared<Animation>();
    animation->completion_ = std::move(completion);
    animation->motion_ = std::make_unique<Motion>();
    // With no delay, the changes are applied synchronously, before run returns.
    if (delay <= 0 && changes) changes();
    double total = delay + duration;
    // The loop keeps the animation (through the timer) until it ends.
    animation->timer_ = Timer::schedule(seconds(delay > 0 ? delay : total), false, animation,
                                        [animation, changes, duration, delay](Timer&) {
                                            if (delay > 0) {
                                                if (changes) changes();
                                                animation->timer_ = Timer::schedule(
                                                    seconds(duration), false, animation,
                                                    [animation](Timer&) { animation->finish(true); });
                                                return;
                                            }
                                            animation->finish(true);
                                        });
    return animation;
}

void Animation::cancel()
{
    // Cancelling after the end finds timer_ empty and no completion, so it does nothing.
    if (timer_) timer_->invalidate();
    finish(false);
}

bool Animation::isRunning() const { return timer_ && timer_->isValid(); }

void Animation::finish(bool finished)
{
    timer_.reset();
    motion_.reset();
    // The completion is taken out before it is called, so it runs at most once, even if the
    // completion or a later cancel reaches finish again.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(finished);
}

}  // namespace platform
