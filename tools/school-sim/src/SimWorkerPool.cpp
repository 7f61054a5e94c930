#include "SimWorkerPool.h"

namespace schoolsim {

SimWorkerPool::SimWorkerPool(size_t mostThreads) : mostThreads_(mostThreads) {}

SimWorkerPool::~SimWorkerPool() { shutdown(); }

void SimWorkerPool::enqueue(std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Idle threads not yet woken each take one task: only the tasks beyond them need a thread.
    if (tasks_.size() > idle_ && threads_.size() < mostThreads_) threads_.emplace_back([this] { work(); });
    wake_.notify_one();
}

void SimWorkerPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& thread : threads) thread.join();
}

void SimWorkerPool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty()) return;  // stopping, nothing left
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace schoolsim
