#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The process's shared background queue: tasks run concurrently on a few threads of its own,
// made as tasks arrive, so one task that blocks (an open waiting on the network) holds no
// other back. Tasks post their results to the run loop themselves.
class BackgroundQueue {
public:
    static BackgroundQueue& shared();

    // Safe from any thread.
    void async(std::function<void()> task);

private:
    BackgroundQueue() = default;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    size_t idle_ = 0;
};

}  // namespace platform
