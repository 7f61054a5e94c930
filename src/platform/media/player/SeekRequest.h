#pragma once

#include <atomic>
#include <mutex>
#include <optional>

namespace platform {

// Where a pane's reading side is to go next, as the main loop asks it. A request waits until
// the reading side takes it; a later one merges into it: a new target replaces the old, moves
// by an amount add up. Each request is a
// new serial, by which packets and frames read or decoded before it are known as stale.
// Safe from any thread.
class SeekRequest {
public:
    struct Target {
        double position = 0;
        // Frames ending at or before this were delivered already (a resume, not a seek).
        double dropUpTo = -1e300;
        int serial = 0;
    };

    // Go to the position. Returns the new serial.
    int seekTo(double position);
    // Go on after the position, dropping what ends at or before it. Returns the new serial.
    int resumeAfter(double position);
    // Move by an amount from the waiting target, or from the given place when none waits.
    int seekBy(double amount, double from);
    // The request, once; none when nothing waits.
    std::optional<Target> take();
    bool waiting() const;
    // The serial of the latest request (0 before any), and the one the next gets (requests
    // come from one thread).
    int serial() const { return serial_.load(); }
    int nextSerial() const { return serial_.load() + 1; }

private:
    int record(Target target);
    int recordLocked(Target target);

    mutable std::mutex mutex_;
    std::optional<Target> waiting_;
    std::atomic<int> serial_{0};
};

}  // namespace platform
