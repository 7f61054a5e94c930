#include "platform/base/BackgroundQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using platform::BackgroundQueue;

namespace {

// What a task and the test share; the task holds it, since it may outlive the test.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
};

// The program's end waits for a background task under way (one still using a library would
// otherwise meet the library torn down), and says so when it had to give up waiting.
TEST(BackgroundQueueTest, StopWaitsForTheTaskUnderWayAndTellsWhenItStillRuns)
{
    // Its threads never end, so it lives for the process, as the shared one does.
    static auto* queue = new BackgroundQueue();
    auto gate = std::make_shared<Gate>();
    queue->async([gate] {
        std::unique_lock lock(gate->mutex);
        gate->started = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
    });
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::minutes(1), [&] { return gate->started; }));
    }

    // The task waits for the gate, which only the test opens: it cannot end meanwhile.
    EXPECT_FALSE(queue->stop(std::chrono::milliseconds(20))) << "a task still running was taken for ended";

    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    EXPECT_TRUE(queue->stop(std::chrono::minutes(1)));

    // Stopped: a later task is dropped, and nothing runs that the end would have to wait for.
    bool ran = false;
    queue->async([&ran] { ran = true; });
    EXPECT_TRUE(queue->stop(std::chrono::minutes(1)));
    EXPECT_FALSE(ran);
}

}  // namespace
