/*
 * Keeps a process-wide registry of live queues and gives each queue one worker thread, started by
 * its first task, that takes tasks off a shared deque in order. The thread owns a copy of the
 * queue's shared State, so the queue and its thread talk only through that state's mutex, flags
 * and two condition variables. Stopping has two steps: beginStop sets the stopping flag and drops
 * waiting tasks, then finishStop waits for the thread's finished flag and joins it, or detaches it
 * once the deadline passes.
 */
#include "platform/base/SerialQueue.h"

#include <set>
#include <vector>

namespace platform {

namespace {

std::mutex& liveQueuesMutex()
{
    // Allocated and never deleted, so the registry can still be locked and read while static
    // objects are torn down at exit.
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

// The queue leaves the registry before stopping, so a later stopAll() no longer sees it; the wait
// below has no bound, so it lasts as long as the task under way.
SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(liveQueuesMutex());
        liveQueues().erase(this);
    }
    beginStop();
    finishStop(std::chrono::steady_clock::time_point::max());
}

bool SerialQueue::stopAll(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<SerialQueue*> queues;
    {
        std::lock_guard lock(liveQueuesMutex());
        queues.assign(liveQueues().begin(), liveQueues().end());
    }
    // Queues go only on the main thread, which is here: none of these can go meanwhile. All
    // are told first, so the bound is for all of them together.
    for (SerialQueue* queue : queues) queue->beginStop();
    bool allEnded = true;
    // The call comes before the && so that every queue gets its finishStop even after one has
    // failed to end.
    for (SerialQueue* queue : queues) allEnded = queue->finishStop(deadline) && allEnded;
    return allEnded;
}

void SerialQueue::beginStop()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->tasks.clear();
    }
    state_->wake.notify_all();
}

bool SerialQueue::finishStop(std::chrono::steady_clock::time_point deadline)
{
    // No thread means async() never ran, so there is nothing to wait for.
    if (!thread_.joinable()) return true;
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        const auto finished = [this] { return state_->finished; };
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            state_->ended.wait(lock, finished);
            ended = true;
        } else {
            ended = state_->ended.wait_until(lock, deadline, finished);
        }
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();   // it holds the state it needs
    return ended;
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->tasks.push_back(std::move(task));
        // The lambda copies the shared State, which keeps it alive for a detached thread after the
        // queue is gone.
        if (!thread_.joinable()) thread_ = std::thread([state = state_] { run(state); });
    }
    state_->wake.notify_one();
}

bool SerialQueue::isIdle()
{
    std::lock_guard lock(state_->mutex);
    return state_->tasks.empty() && !state_->busy;
}

void SerialQueue::run(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            // Stopping wins over waiting tasks, although beginStop has already cleared them.
            state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
            if (state->stopping) {
                state->finished = true;
                state->ended.notify_all();
                return;
            }
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
            state->busy = true;
        }
        // The task runs without the lock, so async() and isIdle() from other threads are not held
        // up; busy keeps isIdle() false until it returns.
        task();
        // The task and what it captured are destroyed before busy is cleared, so isIdle() turns
        // true only after they are gone.
        task = nullptr;
        std::lock_guard lock(state->mutex);
        state->busy = false;
    }
}

}  // namespace platform
