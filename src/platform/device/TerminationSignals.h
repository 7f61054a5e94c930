#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class RunLoop;

// SIGINT and SIGTERM end the program, even when its run loop is stuck in a task. The first
// asks the loop to stop (a task posted to it), so that the program ends the usual way; when
// the program has not finished ending within the grace period, or another of the two signals
// comes, the process ends as killed by that signal (its default action), running none of the
// program's own code on the way: a stuck loop skips will-terminate.
//
// One at a time in a process; it handles the signals from when it is made until it is
// destroyed, which is when the program has finished ending.
class TerminationSignals {
public:
    static constexpr std::chrono::milliseconds kGracePeriod{2000};

    explicit TerminationSignals(RunLoop& loop, std::chrono::milliseconds grace = kGracePeriod);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signal that asked the loop to stop; 0 while none came.
    int received() const;

private:
    void watch();
    bool waitForSignal();

    RunLoop& loop_;
    const std::chrono::milliseconds grace_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace platform
