#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace schoolsim {

// The server's connection threads. A connection holds its thread while the client keeps it
// open, so a fixed pool would leave new connections waiting for an idle one to time out (a
// client that fires fifty requests at once, a poll catching up): this pool starts a thread
// whenever every one is busy, up to `mostThreads`, and keeps them to the end.
class SimWorkerPool {
public:
    explicit SimWorkerPool(size_t mostThreads);
    ~SimWorkerPool();
    SimWorkerPool(const SimWorkerPool&) = delete;
    SimWorkerPool& operator=(const SimWorkerPool&) = delete;

    void enqueue(std::function<void()> task);
    // Runs what is queued, then joins every thread.
    void shutdown();

private:
    const size_t mostThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;

    void work();
};

}  // namespace schoolsim
