/*
 * async() queues a task and starts a new detached thread whenever the queued tasks outnumber the
 * idle threads; every thread loops forever taking tasks. idle_ and running_ count threads under
 * the mutex, and finishStop waits on ended_ until running_ reaches zero.
 */
#include "platform/base/BackgroundQueue.h"

namespace platform {

BackgroundQueue& BackgroundQueue::shared()
{
    // Lives for the process: its threads may still be running a task at exit.
    static BackgroundQueue* queue = new BackgroundQueue();
    return *queue;
}

void BackgroundQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
        // Example: with 2 idle threads and 3 queued tasks, a third thread is made and counted as
        // idle at once, so the next call does not start another thread for the same backlog.
        if (idle_ < tasks_.size()) {
            std::thread thread([this] { run(); });
            thread.detach();
            ++idle_;
        }
    }
    wake_.notify_one();
}

void BackgroundQueue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
            --idle_;
            ++running_;
        }
        task();
        // The task is released before the lock is retaken, so its captured state is destroyed
        // before running_ drops and stop() can return.
        task = nullptr;
        std::lock_guard lock(mutex_);
        ++idle_;
        --running_;
        ended_.notify_all();
    }
}

bool BackgroundQueue::stop(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    beginStop();
    return finishStop(deadline);
}

void BackgroundQueue::beginStop()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // With the queue cleared, sleeping threads keep waiting because their wake condition stays
    // false.
    tasks_.clear();
}

bool BackgroundQueue::finishStop(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_until(lock, deadline, [this] { return running_ == 0; });
}

}  // namespace platform
