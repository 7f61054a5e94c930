/*
 * Counts changes in a version so a waiter can tell whether anything changed between checking its
 * condition and sleeping.
 */
#include "PeerSignal.h"

namespace schoolsim {

void PeerSignal::changed()
{
    {
        std::lock_guard lock(mutex_);
        ++version_;
    }
    cv_.notify_all();
}

bool PeerSignal::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(mutex_);
            seen = version_;
        }
        // The version is read first, so a change landing during this check still ends the wait
        // below.
        if (condition()) return true;
        std::unique_lock lock(mutex_);
        if (!cv_.wait_until(lock, deadline, [&] { return version_ != seen; })) {
            lock.unlock();
            // On timeout the condition gets one last check.
            return condition();
        }
    }
}

}  // namespace schoolsim
