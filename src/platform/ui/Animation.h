#pragma once

#include "platform/ui/Motion.h"

#include <functional>
#include <memory>

namespace platform {

class Timer;

// Animations on the run loop clock. The changes take effect at once (what tests read is the
// end state); the completion runs when the duration has passed, so a test sees it by
// advancing the clock. Cancelling runs the completion with false.
class Animation {
public:
    static std::shared_ptr<Animation> run(double duration, std::function<void()> changes,
                                          std::function<void(bool finished)> completion = {}, double delay = 0);
    void cancel();
    bool isRunning() const;

    static constexpr double kDefaultDuration = 0.3;

private:
    std::shared_ptr<Timer> timer_;
    std::function<void(bool)> completion_;
    // What the completion does shows too: the move lasts until it has run.
    std::unique_ptr<Motion> motion_;
    void finish(bool finished);
};

}  // namespace platform
