// The program's end waits for the workers' tasks under way within one bound in all, the serial
// queues' and the background queue's together, however many are stuck.
#include "platform/base/BackgroundQueue.h"
#include "platform/base/SerialQueue.h"
#include "platform/base/WorkerStop.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

using platform::BackgroundQueue;
using platform::SerialQueue;
using platform::WorkerStop;

namespace {

// What the stuck tasks and the test share; the tasks hold it, since they outlive the queues.
struct StopShared {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool stopReturned = false;
};

// A task that runs until the stop has returned, or until a guard of minutes.
std::function<void()> stuckTask(const std::shared_ptr<StopShared>& shared)
{
    return [shared] {
        std::unique_lock lock(shared->mutex);
        ++shared->started;
        shared->changed.notify_all();
        shared->changed.wait_for(lock, hangGuard(std::chrono::minutes(2)), [&] { return shared->stopReturned; });
    };
}

// Run in a process of its own, since it stops the queues of the whole process. A waiting of one
// bound for each kind of worker in turn takes two bounds at least; one bound in all takes one
// and what the machine adds, far less than a second bound on a busy machine.
int stopWithStuckWorkersInThisProcess()
{
    constexpr auto kBound = SerialQueue::kStopBound;
    auto shared = std::make_shared<StopShared>();
    SerialQueue serial;
    serial.async(stuckTask(shared));
    BackgroundQueue::shared().async(stuckTask(shared));
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->started == 2; });
    }
    const auto began = std::chrono::steady_clock::now();
    const bool allEnded = WorkerStop::stopAll(kBound);
    const auto took = std::chrono::steady_clock::now() - began;
    {
        std::lock_guard lock(shared->mutex);
        shared->stopReturned = true;
    }
    shared->changed.notify_all();
    if (allEnded) return 1;
    if (took < kBound) return 2;
    if (took >= 2 * kBound) return 3;
    return 0;
}

TEST(WorkerStopTest, TheEndWaitsOneBoundInAllForStuckSerialAndBackgroundTasks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopWithStuckWorkersInThisProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
