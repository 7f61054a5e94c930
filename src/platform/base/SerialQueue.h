#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Work off the run loop, one task at a time in the order given, on a thread of its own
// (started with the first task). Tasks post their results back to the run loop themselves.
// Destroying the queue lets the task under way finish and drops the ones still waiting.
class SerialQueue {
public:
    SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    ~SerialQueue();

    // Safe from any thread.
    void async(std::function<void()> task);
    // No task waits and none runs (tests wait for it before moving the clock).
    bool isIdle();

    // Stops every queue: the task under way finishes, waiting ones are dropped and later ones
    // refused. The program calls it on the main thread once its run loop has ended, so that no
    // worker is still inside a library while the process tears the library down.
    static void stopAll();

private:
    void run();
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace platform
