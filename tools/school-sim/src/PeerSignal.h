#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace schoolsim {

// Lets a test thread wait until a peer's records, changed on the peer's own thread, meet a
// condition. The condition is checked without holding the lock, so it may use the peer's
// locking accessors.
class PeerSignal {
public:
    void changed();
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    uint64_t version_ = 0;
};

}  // namespace schoolsim
