#include "platform/base/SerialQueue.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using platform::SerialQueue;

namespace {

struct DropToken {
    std::promise<void>* dropped;
    ~DropToken() { dropped->set_value(); }
};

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
    // The waiting task tells when the queue lets go of it: only the stop drops it, so the task
    // under way is released once the stop is certainly under way, however busy the machine.
    std::promise<void> dropped;
    auto token = std::make_shared<DropToken>(&dropped);
    first.async([token, &later] { ++later; });
    token.reset();
    started.get_future().wait();
    std::thread releaser([&] {
        // Should the stop keep the waiting task (the fault this catches), release anyway after
        // a long guard so that the test fails instead of hanging.
        dropped.get_future().wait_for(hangGuard(std::chrono::seconds(60)));
        release.set_value();
    });
    // The program's bound is for tasks that outlast it; this one ends as soon as it is released,
    // so a bound no busy machine reaches leaves the waiting to the order alone.
    if (!SerialQueue::stopAll(hangGuard(std::chrono::minutes(2)))) return 4;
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
