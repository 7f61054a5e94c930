#include "SimWorkerPool.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Connections hold their thread for as long as the client keeps them: every one of many held at
// once must still be served, not wait for another to let go.
TEST(SimWorkerPoolTest, EveryTaskRunsAtOnceWhileTheOthersStillHoldTheirThreads)
{
    constexpr int kHeld = 100;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool allStarted = false;
    {
        schoolsim::SimWorkerPool pool(256);
        for (int i = 0; i < kHeld; ++i)
            pool.enqueue([&] {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                // Against a hang only: with every task started the wait ends at once.
                changed.wait_for(lock, hangGuard(std::chrono::minutes(2)), [&] { return started == kHeld; });
            });
        std::unique_lock lock(mutex);
        allStarted = changed.wait_for(lock, hangGuard(std::chrono::minutes(2)), [&] { return started == kHeld; });
    }
    EXPECT_TRUE(allStarted) << started << " of " << kHeld << " held tasks started";
}

TEST(SimWorkerPoolTest, ShutdownRunsWhatIsQueuedBeyondTheMostThreads)
{
    std::atomic<int> ran = 0;
    {
        schoolsim::SimWorkerPool pool(2);
        for (int i = 0; i < 50; ++i) pool.enqueue([&] { ++ran; });
        pool.shutdown();
    }
    EXPECT_EQ(ran, 50);
}

}  // namespace
