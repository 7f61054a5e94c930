#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Work off the run loop, one task at a time in the order given, on a thread of its own
// (started with the first task). Tasks post their results back to the run loop themselves.
// Destroying the queue lets the task under way finish and drops the ones still waiting.
class SerialQueue {
public:
    // How long the program's end waits for a task under way before leaving without it.
    static constexpr std::chrono::milliseconds kStopBound{3000};

    SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    ~SerialQueue();

    // Safe from any thread.
    void async(std::function<void()> task);
    // No task waits and none runs (tests wait for it before moving the clock).
    bool isIdle();

    // Stops every queue: waiting tasks are dropped, later ones refused, and the tasks under way
    // are waited for up to `bound` in all. True when every one finished; false when some still
    // runs (a page the engine takes hours over), whose thread is then left to it: the caller
    // must end the process without tearing down what such a task may still use. The program
    // calls it on the main thread once its run loop has ended, so that no worker is still
    // inside a library while the process tears the library down.
    static bool stopAll(std::chrono::milliseconds bound = kStopBound);

private:
    // Shared with the queue's thread, which may outlive the queue once left to its task.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
        bool busy = false;
        bool finished = false;   // the thread has left its loop
    };

    static void run(const std::shared_ptr<State>& state);
    // Drops the waiting tasks and refuses later ones; the thread ends after its task.
    void beginStop();
    // Joins the thread when it ends by the deadline; else leaves it to its task.
    bool finishStop(std::chrono::steady_clock::time_point deadline);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace platform
