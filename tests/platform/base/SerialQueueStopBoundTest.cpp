// The program's end waits for the workers' tasks under way a short while only: a task the
// engine takes hours over must not keep the program from ending.
#include "platform/base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

using platform::SerialQueue;

namespace {

// What the stuck task and the test share; the task holds it, since it outlives the queue.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool stopReturned = false;
    bool gaveUp = false;
    std::atomic<int> later{0};
};

// A task that runs until stopAll has returned, or until a guard of minutes. Run in a process of
// its own, since it stops the queues of the whole process.
int stopAllLeavesAStuckTaskInThisProcess()
{
    auto shared = std::make_shared<Shared>();
    SerialQueue stuck, idle;
    stuck.async([shared] {
        std::unique_lock lock(shared->mutex);
        shared->started = true;
        shared->changed.notify_all();
        // Far past the bound: a stop that waits for this task returns only after the guard.
        shared->gaveUp = !shared->changed.wait_for(lock, std::chrono::minutes(2), [&] { return shared->stopReturned; });
    });
    stuck.async([shared] { ++shared->later; });
    idle.async([] {});
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->started; });
    }
    const bool allEnded = SerialQueue::stopAll();
    {
        std::lock_guard lock(shared->mutex);
        if (shared->gaveUp) return 2;
        shared->stopReturned = true;
    }
    shared->changed.notify_all();
    if (allEnded) return 1;
    stuck.async([shared] { ++shared->later; });
    idle.async([shared] { ++shared->later; });
    return shared->later.load() == 0 ? 0 : 3;
    // The queues go while the stuck task may still be ending: it keeps what it needs.
}

TEST(SerialQueueStopBoundTest, StopAllLeavesATaskThatOutlastsItsBoundAndRunsNoOther)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopAllLeavesAStuckTaskInThisProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
