#pragma once

#include <chrono>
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

    // A queue of its own (the program uses shared()); it must outlive its threads, which never end.
    BackgroundQueue() = default;

    // Safe from any thread. After stop() a task is dropped.
    void async(std::function<void()> task);

    // For the program's end, on the main thread: drops the tasks not started and waits up to
    // bound for those running. False when one still runs: the process must then end without
    // tearing down what that task may still use (a library's state, our statics).
    bool stop(std::chrono::milliseconds bound);
    // The same in two steps, for an end that waits for other workers within the same bound:
    // from beginStop() on no task starts; finishStop waits for those running until the deadline.
    void beginStop();
    bool finishStop(std::chrono::steady_clock::time_point deadline);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> tasks_;
    size_t idle_ = 0;
    size_t running_ = 0;
    bool stopping_ = false;
};

}  // namespace platform
