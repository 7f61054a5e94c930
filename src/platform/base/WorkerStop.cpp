#include "platform/base/WorkerStop.h"

#include "platform/base/BackgroundQueue.h"
#include "platform/base/SerialQueue.h"

namespace platform {

bool WorkerStop::stopAll(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Told first, so that no background task starts while the serial queues are waited for.
    BackgroundQueue& background = BackgroundQueue::shared();
    background.beginStop();
    const bool serialEnded = SerialQueue::stopAll(bound);
    return background.finishStop(deadline) && serialEnded;
}

}  // namespace platform
