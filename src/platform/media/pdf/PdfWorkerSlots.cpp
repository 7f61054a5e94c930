/*
 * Hands out a fixed number of worker slots under one mutex. take admits a holder while fewer than
 * kMaxLive hold a slot. Otherwise it ends another holder's idle worker and takes that slot, or
 * else waits on the condition variable that give and wake signal.
 */
#include "platform/media/pdf/PdfWorkerSlots.h"

namespace platform {

PdfWorkerSlots& PdfWorkerSlots::shared()
{
    // Never destroyed: a document still drawing as the process ends gives its slot back after
    // the statics have gone.
    static auto* slots = new PdfWorkerSlots;
    return *slots;
}

bool PdfWorkerSlots::take(Holder* holder, const std::function<bool()>& stop)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (holders_.count(holder)) return true;
        if (stop()) return false;
        if (holders_.size() < static_cast<size_t>(kMaxLive)) {
            holders_.insert(holder);
            return true;
        }
        for (Holder* other : holders_) {
            if (other->endIdleWorker()) {
                holders_.erase(other);
                holders_.insert(holder);
                return true;
            }
        }
        // The loop rechecks everything after each wake, so a stop that turned true or a slot freed
        // meanwhile is seen.
        changed_.wait(lock);
    }
}

void PdfWorkerSlots::give(Holder* holder)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holders_.erase(holder);
    }
    changed_.notify_all();
}

void PdfWorkerSlots::wake()
{
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

}  // namespace platform
