// The program's end waits for the workers' tasks under way a short while only: a task the
// engine takes hours over must not keep the program from ending.
#include "platform/base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using platform::SerialQueue;

namespace {

// A task that runs until stopAll has returned, or until a guard of minutes, and what it saw.
// Run in a process of its own, since it stops the queues of the whole process.
int stopAllLeavesAStuckTaskInThisProcess()
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, stopReturned = false;
    std::atomic<bool> gaveUp{false};
    std::atomic<int> later{0};
    {
        SerialQueue stuck, idle;
        stuck.async([&] {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            // Far past the bound: a stop that waits for this task returns only after the guard.
            gaveUp = !changed.wait_for(lock, std::chrono::minutes(2), [&] { return stopReturned; });
        });
        stuck.async([&] { ++later; });
        idle.async([] {});
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started; });
        }
        const bool allEnded = SerialQueue::stopAll();
        {
            std::lock_guard lock(mutex);
            stopReturned = true;
        }
        changed.notify_all();
        if (allEnded) return 1;
        if (gaveUp.load()) return 2;
        stuck.async([&] { ++later; });
        idle.async([&] { ++later; });
        // The queues go while the stuck task may still be ending: it keeps what it needs.
    }
    std::unique_lock lock(mutex);
    return later.load() == 0 ? 0 : 3;
}

TEST(SerialQueueStopBoundTest, StopAllLeavesATaskThatOutlastsItsBoundAndRunsNoOther)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopAllLeavesAStuckTaskInThisProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
