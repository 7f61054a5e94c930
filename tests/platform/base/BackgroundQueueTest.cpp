#include "platform/base/BackgroundQueue.h"
#include "support/HangGuard.h"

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
        ASSERT_TRUE(gate->changed.wait_for(lock, hangGuard(std::chrono::minutes(1)), [&] { return gate->started; }));
    }

    // The task waits for the gate, which only the test opens: it cannot end meanwhile.
    EXPECT_FALSE(queue->stop(std::chrono::milliseconds(20))) << "a task still running was taken for ended";

    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    EXPECT_TRUE(queue->stop(hangGuard(std::chrono::minutes(1))));

    // Stopped: a later task is dropped at once, never kept to run. One kept would hold its
    // capture until it ran; it waits for a gate the test opens only after looking, so a worker
    // that took it still holds it then.
    auto later = std::make_shared<Gate>();
    queue->async([later] {
        std::unique_lock lock(later->mutex);
        later->started = true;
        later->changed.wait(lock, [&] { return later->open; });
    });
    EXPECT_EQ(later.use_count(), 1) << "a task given after the stop was kept";
    {
        std::lock_guard lock(later->mutex);
        later->open = true;
    }
    later->changed.notify_all();
    EXPECT_TRUE(queue->stop(hangGuard(std::chrono::minutes(1))));
    std::lock_guard lock(later->mutex);
    EXPECT_FALSE(later->started);
}

}  // namespace
