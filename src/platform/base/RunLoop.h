#pragma once

#include <cstdint>

#include "platform/base/Value.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace asio {
class io_context;
}

namespace platform {

class Timer;

// The user-interface run loop: posted tasks, timers, delayed calls and socket callbacks all
// run on the thread that runs it. In test-clock mode time stands still until a test advances
// it, so long waits and intervals run instantly and in a fixed order.
class RunLoop {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::microseconds;   // since the loop's own epoch

    static RunLoop& main();

    // Moments that never come and that have always passed: a timer set to the first is
    // suspended, one set to the second fires at once. Far enough from zero to add intervals.
    static constexpr TimePoint distantFuture() { return TimePoint(1LL << 62); }
    static constexpr TimePoint distantPast() { return TimePoint(-(1LL << 62)); }

    // Test clock on or off; invalidates every timer, drops every delayed call and every task
    // posted so far (tests start clean).
    void reset(bool testClock);
    bool usesTestClock() const { return testClock_; }
    // How many resets the loop has had: what was posted before the last one never runs.
    uint64_t resets() const;

    TimePoint now() const;
    // Wall-clock time in seconds since 1970, moving with now() (so a test that advances the
    // clock also moves "today").
    double wallNow() const;
    void setWallTime(double secondsSince1970);

    // Runs fn on the loop thread on a later pass; safe from any thread.
    void post(std::function<void()> fn);

    // One-shot delayed call on a target. A pending call keeps its target alive until it runs
    // or is cancelled. A delay of 0 runs on the next pass, never inline.
    void performAfter(std::shared_ptr<void> target, std::string call, Value argument, Duration delay,
                      std::function<void(const Value&)> fn);
    void cancelPerform(const void* target, const std::string& call);
    void cancelPerform(const void* target, const std::string& call, const Value& argument);
    void cancelAllPerforms(const void* target);
    bool hasPendingPerform(const void* target, const std::string& call) const;
    // Delayed calls and one-shot timers not yet run (repeating timers are not counted): what
    // a test compares before and after a step to see that nothing was left waiting.
    size_t pendingOneShotCount() const;
    // Repeating timers scheduled now: what a test counts to see that a still screen ticks
    // nothing.
    size_t repeatingTimerCount() const;

    // Blocks the loop: nothing else runs during the wait. On the test clock the clock jumps
    // ahead and whatever fell due runs after the wait returns, in order.
    void blockFor(Duration d);
    // The same wait, but what runs after each turn (the desktop window: its drawing and its
    // events) runs before it and every few hundredths of a second during it, so a picture put
    // up before the wait is drawn and the window can be closed; stop() ends the wait early.
    void waitShowing(Duration d);

    // Real mode: runs until stop(). Test mode: use advance() and pumpUntil().
    void run();
    // Called by run() after each handler it runs (a posted task, a timer, an I/O completion),
    // so a window can draw what changed and take events already queued. Empty: none.
    void setAfterEachTurn(std::function<void()> hook);
    void stop();
    // Whether stop() was asked and the run it ends is still unwinding (the window was closed
    // during a wait that shows).
    bool stopping() const;

    // Test clock: moves time forward, running due timers and calls in time order at their
    // own moments; real I/O is polled in between.
    void advance(Duration d);
    // Runs posted tasks, due calls and real I/O until the condition holds or the real-time
    // guard expires; returns whether the condition held. The guard only stops a hang: it is
    // long enough for a machine under heavy load.
    bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard = defaultGuard());
    // The guard of a pumpUntil() given none (and of the simulator's waits): 30 s, unless a test
    // build stretches it by its time scale (a sanitized build runs every step several times slower).
    static std::chrono::milliseconds defaultGuard();
    static void setDefaultGuard(std::chrono::milliseconds guard);
    // Runs everything that is ready now (posted tasks, I/O, calls due at the current time).
    void runPending();

    asio::io_context& io();

    // Used by Timer.
    struct Entry;
    void schedule(const std::shared_ptr<Entry>& entry);
    void unschedule(const std::shared_ptr<Entry>& entry);

    ~RunLoop();

private:
    RunLoop();
    struct State;
    std::unique_ptr<State> state_;
    bool testClock_ = false;

    size_t runDue(TimePoint upTo);
    void armTimer();
    bool pollIo();
};

inline RunLoop::Duration seconds(double s)
{
    double us = s * 1000000.0;
    if (us != us) return RunLoop::Duration::zero();   // NaN
    if (us >= 9.2e18) return RunLoop::Duration::max();
    if (us <= -9.2e18) return RunLoop::Duration::min();
    return RunLoop::Duration(static_cast<long long>(us + (us >= 0 ? 0.5 : -0.5)));
}

// A timer that fires on the main run loop. A live timer keeps its target alive; its owner
// invalidates it.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> schedule(RunLoop::Duration interval, bool repeats,
                                           std::shared_ptr<void> target, std::function<void(Timer&)> fn);

    void invalidate();
    bool isValid() const;
    // Fires now, inline; a repeating timer keeps its schedule, a one-shot one is done.
    void fire();
    // Moves the next fire; a moment in the past fires at once, then every interval.
    void setFireDate(RunLoop::TimePoint when);
    RunLoop::TimePoint fireDate() const;
    RunLoop::Duration interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    struct Private;

private:
    std::shared_ptr<RunLoop::Entry> entry_;
    RunLoop::Duration interval_{};
    bool repeats_ = false;
    std::shared_ptr<void> target_;
    std::function<void(Timer&)> fn_;
    void onFire();
};

}  // namespace platform
