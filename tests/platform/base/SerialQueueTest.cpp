#include "platform/base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

using platform::SerialQueue;

namespace {

// At the program's end no worker may still be inside a library: stopping all queues waits for
// the task under way, drops the waiting ones and refuses later ones. Run in a process of its own,
// since it stops the queues of the whole process.
int stopAllInThisProcess()
{
    SerialQueue first, second;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> finished{0}, later{0};
    first.async([&] {
        started.set_value();
        released.wait();
        ++finished;
    });
    first.async([&] { ++later; });
    started.get_future().wait();
    std::thread releaser([&] { release.set_value(); });
    SerialQueue::stopAll();
    releaser.join();
    if (finished.load() != 1) return 1;
    first.async([&] { ++later; });
    second.async([&] { ++later; });
    if (!first.isIdle() || !second.isIdle()) return 2;
    return later.load() == 0 ? 0 : 3;
}

TEST(SerialQueueTest, StopAllFinishesTheTaskUnderWayAndRunsNoOther)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopAllInThisProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
