#include "platform/base/SerialQueue.h"

#include <set>
#include <vector>

namespace platform {

namespace {

std::mutex& liveQueuesMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<SerialQueue*>& liveQueues()
{
    static auto* queues = new std::set<SerialQueue*>;
    return *queues;
}

}  // namespace

SerialQueue::SerialQueue()
{
    std::lock_guard lock(liveQueuesMutex());
    liveQueues().insert(this);
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(liveQueuesMutex());
        liveQueues().erase(this);
    }
    stop();
}

void SerialQueue::stopAll()
{
    std::vector<SerialQueue*> queues;
    {
        std::lock_guard lock(liveQueuesMutex());
        queues.assign(liveQueues().begin(), liveQueues().end());
    }
    // Queues go only on the main thread, which is here: none of these can go meanwhile.
    for (SerialQueue* queue : queues) queue->stop();
}

void SerialQueue::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool SerialQueue::isIdle()
{
    std::lock_guard lock(mutex_);
    return tasks_.empty() && !busy_;
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
        }
        task();
        task = nullptr;
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
}

}  // namespace platform
