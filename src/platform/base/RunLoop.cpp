#include "platform/base/RunLoop.h"

#include <asio.hpp>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace platform {

struct RunLoop::Entry {
    TimePoint due{};
    uint64_t seq = 0;
    bool scheduled = false;
    std::function<void()> fn;
    // Delayed calls: what cancellation matches on, and the target kept alive meanwhile.
    bool perform = false;
    const void* target = nullptr;
    std::string call;
    Value argument;
    std::shared_ptr<void> keepAlive;
    // Timers: the timer to invalidate when the loop is reset.
    std::weak_ptr<Timer> timer;
};

struct RunLoop::State {
    asio::io_context io;
    asio::steady_timer timer{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // stop() was called and run() has not started again.
    bool stopRequested = false;
    std::map<std::pair<long long, uint64_t>, std::shared_ptr<Entry>> queue;
    uint64_t nextSeq = 1;
    TimePoint testNow{};
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    double wallOffset = 0;   // seconds added to the clock's own reading
    double testWallBase = 0; // test clock: wall time at testNow == 0
    bool duePosted = false;
    bool armedAt = false;
    TimePoint armedFor{};
    // Bumped by reset(): tasks posted before it are dropped, not run in the next test.
    std::atomic<uint64_t> generation{0};
    std::function<void()> afterEachTurn;
};

namespace {
using Queue = std::map<std::pair<long long, uint64_t>, std::shared_ptr<RunLoop::Entry>>;

std::pair<long long, uint64_t> keyOf(const RunLoop::Entry& e) { return {e.due.count(), e.seq}; }

// t + d without overflowing: far-future delays and intervals stay far in the future.
RunLoop::TimePoint later(RunLoop::TimePoint t, RunLoop::Duration d)
{
    using Rep = RunLoop::Duration::rep;
    Rep a = t.count(), b = d.count(), sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? RunLoop::TimePoint::max() : RunLoop::TimePoint::min();
    return RunLoop::TimePoint(sum);
}

// The real-time wait is re-armed at least this often, so no date is too far for the clock.
constexpr RunLoop::Duration kLongestWait = std::chrono::hours(24);

double systemSeconds()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

RunLoop& RunLoop::main()
{
    // Never destroyed: entries hold screens and services that must not be torn down after
    // the rest of the program at exit.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : state_(std::make_unique<State>()) {}
RunLoop::~RunLoop() = default;

asio::io_context& RunLoop::io() { return state_->io; }

uint64_t RunLoop::resets() const { return state_->generation.load(); }

void RunLoop::reset(bool testClock)
{
    state_->stopRequested = false;
    Queue queue = std::move(state_->queue);
    state_->queue.clear();
    for (auto& [key, entry] : queue) entry->scheduled = false;
    ++state_->generation;
    // Dropped timers are invalidated and dropped calls let go of their targets. Targets may
    // call back into the loop as they go, so the loop's own state is already clean.
    for (auto& [key, entry] : queue) {
        if (auto timer = entry->timer.lock()) timer->invalidate();
        std::function<void()> fn = std::move(entry->fn);
        entry->fn = nullptr;
        std::shared_ptr<void> keepAlive = std::move(entry->keepAlive);
    }
    queue.clear();
    testClock_ = testClock;
    state_->testNow = TimePoint{};
    state_->testWallBase = systemSeconds();
    state_->wallOffset = 0;
    state_->timer.cancel();
    state_->armedAt = false;
    state_->io.restart();
    state_->io.poll();
    state_->duePosted = false;
}

RunLoop::TimePoint RunLoop::now() const
{
    if (testClock_) return state_->testNow;
    return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now() - state_->epoch);
}

double RunLoop::wallNow() const
{
    if (testClock_) return state_->testWallBase + static_cast<double>(state_->testNow.count()) / 1e6;
    return systemSeconds() + state_->wallOffset;
}

void RunLoop::setWallTime(double secondsSince1970)
{
    if (testClock_)
        state_->testWallBase = secondsSince1970 - static_cast<double>(state_->testNow.count()) / 1e6;
    else
        state_->wallOffset = secondsSince1970 - systemSeconds();
}

void RunLoop::post(std::function<void()> fn)
{
    asio::post(state_->io, [this, generation = state_->generation.load(), fn = std::move(fn)] {
        if (generation == state_->generation.load()) fn();
    });
}

void RunLoop::schedule(const std::shared_ptr<Entry>& entry)
{
    if (entry->scheduled) unschedule(entry);
    entry->seq = state_->nextSeq++;
    entry->scheduled = true;
    state_->queue.emplace(keyOf(*entry), entry);
    armTimer();
}

void RunLoop::unschedule(const std::shared_ptr<Entry>& entry)
{
    if (!entry->scheduled) return;
    state_->queue.erase(keyOf(*entry));
    entry->scheduled = false;
}

void RunLoop::performAfter(std::shared_ptr<void> target, std::string call, Value argument, Duration delay,
                           std::function<void(const Value&)> fn)
{
    auto entry = std::make_shared<Entry>();
    entry->due = later(now(), std::max(delay, Duration::zero()));
    entry->perform = true;
    entry->target = target.get();
    entry->call = std::move(call);
    entry->argument = std::move(argument);
    entry->keepAlive = std::move(target);
    Entry* raw = entry.get();
    entry->fn = [raw, fn = std::move(fn)] {
        // Release the target only after the call has run.
        auto keep = std::move(raw->keepAlive);
        fn(raw->argument);
    };
    schedule(entry);
}

template <typename Match>
static void removeMatching(Queue& queue, Match match)
{
    // Released only once the queue is consistent again: a target held by nothing else goes
    // away here, and its destructor may cancel further calls.
    std::vector<std::shared_ptr<RunLoop::Entry>> removed;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->second->perform && match(*it->second)) {
            it->second->scheduled = false;
            removed.push_back(std::move(it->second));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

void RunLoop::cancelPerform(const void* target, const std::string& call)
{
    removeMatching(state_->queue, [&](const Entry& e) { return e.target == target && e.call == call; });
}

void RunLoop::cancelPerform(const void* target, const std::string& call, const Value& argument)
{
    removeMatching(state_->queue, [&](const Entry& e) {
        return e.target == target && e.call == call && e.argument == argument;
    });
}

void RunLoop::cancelAllPerforms(const void* target)
{
    removeMatching(state_->queue, [&](const Entry& e) { return e.target == target; });
}

bool RunLoop::hasPendingPerform(const void* target, const std::string& call) const
{
    for (const auto& [key, e] : state_->queue)
        if (e->perform && e->target == target && e->call == call) return true;
    return false;
}

size_t RunLoop::pendingOneShotCount() const
{
    size_t count = 0;
    for (const auto& [key, e] : state_->queue) {
        std::shared_ptr<Timer> timer = e->timer.lock();
        if (e->perform || (timer && !timer->repeats())) ++count;
    }
    return count;
}

size_t RunLoop::repeatingTimerCount() const
{
    size_t count = 0;
    for (const auto& [key, e] : state_->queue) {
        std::shared_ptr<Timer> timer = e->timer.lock();
        if (timer && timer->repeats()) ++count;
    }
    return count;
}

void RunLoop::blockFor(Duration d)
{
    if (d <= Duration::zero()) return;
    if (testClock_) {
        state_->testNow = later(state_->testNow, d);
        armTimer();
        return;
    }
    std::this_thread::sleep_for(d);
}

void RunLoop::waitShowing(Duration d)
{
    if (state_->afterEachTurn) state_->afterEachTurn();
    if (testClock_) {
        blockFor(d);
        return;
    }
    constexpr Duration kSlice = std::chrono::milliseconds(20);
    const TimePoint end = later(now(), d);
    while (!state_->stopRequested) {
        Duration left = end - now();
        if (left <= Duration::zero()) return;
        std::this_thread::sleep_for(std::min(left, kSlice));
        if (state_->afterEachTurn) state_->afterEachTurn();
    }
}

void RunLoop::armTimer()
{
    if (state_->queue.empty()) return;
    const Entry& first = *state_->queue.begin()->second;
    if (testClock_) {
        if (first.due <= state_->testNow && !state_->duePosted) {
            state_->duePosted = true;
            post([this] {
                state_->duePosted = false;
                runDue(now());
            });
        }
        return;
    }
    TimePoint current = now();
    TimePoint wake = first.due < current ? current : std::min(first.due, later(current, kLongestWait));
    if (state_->armedAt && state_->armedFor <= wake) return;
    state_->armedAt = true;
    state_->armedFor = wake;
    state_->timer.expires_at(state_->epoch + wake);
    state_->timer.async_wait([this](const asio::error_code& error) {
        if (error) return;   // re-armed or cancelled
        state_->armedAt = false;
        runDue(now());
        armTimer();
    });
}

// Runs entries due by upTo that were scheduled before this pass began, in (due, order).
size_t RunLoop::runDue(TimePoint upTo)
{
    size_t ran = 0;
    uint64_t seqLimit = state_->nextSeq;
    for (;;) {
        auto it = state_->queue.begin();
        while (it != state_->queue.end() && it->second->seq >= seqLimit && it->second->due <= upTo) ++it;
        if (it == state_->queue.end() || it->second->due > upTo) break;
        std::shared_ptr<Entry> entry = it->second;
        state_->queue.erase(it);
        entry->scheduled = false;
        auto fn = entry->fn;
        ++ran;
        if (fn) fn();
    }
    armTimer();
    return ran;
}

bool RunLoop::pollIo()
{
    state_->io.restart();
    return state_->io.poll() > 0;
}

void RunLoop::runPending()
{
    for (int i = 0; i < 10000; ++i) {
        bool ran = pollIo();
        if (testClock_ && runDue(state_->testNow) > 0) ran = true;
        if (!ran) break;
    }
}

void RunLoop::advance(Duration d)
{
    TimePoint target = later(now(), d);
    for (;;) {
        pollIo();
        auto it = state_->queue.begin();
        if (it == state_->queue.end() || it->second->due > target) break;
        std::shared_ptr<Entry> entry = it->second;
        state_->queue.erase(it);
        entry->scheduled = false;
        if (testClock_ && entry->due > state_->testNow) state_->testNow = entry->due;
        auto fn = entry->fn;
        if (fn) fn();
    }
    if (testClock_ && state_->testNow < target) state_->testNow = target;
    runPending();
}

namespace {
std::atomic<std::chrono::milliseconds::rep> defaultPumpGuard{30000};
}  // namespace

std::chrono::milliseconds RunLoop::defaultGuard() { return std::chrono::milliseconds(defaultPumpGuard.load()); }

void RunLoop::setDefaultGuard(std::chrono::milliseconds guard) { defaultPumpGuard.store(guard.count()); }

bool RunLoop::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard)
{
    auto deadline = std::chrono::steady_clock::now() + guard;
    runPending();
    // Without outstanding work asio returns at once, and the wait would spin a core that the
    // threads it waits for need: held work makes each turn sleep until a post or 5 ms.
    const bool ownsWork = !state_->work.has_value();
    if (ownsWork) state_->work.emplace(state_->io.get_executor());
    bool held = true;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            held = false;
            break;
        }
        state_->io.restart();
        state_->io.run_one_for(std::chrono::milliseconds(5));
        if (testClock_) runDue(state_->testNow);
    }
    if (ownsWork) state_->work.reset();
    return held;
}

void RunLoop::run()
{
    state_->stopRequested = false;
    state_->io.restart();
    state_->work.emplace(state_->io.get_executor());
    armTimer();
    while (state_->io.run_one() > 0) {
        if (state_->afterEachTurn) state_->afterEachTurn();
    }
    state_->work.reset();
}

void RunLoop::setAfterEachTurn(std::function<void()> hook) { state_->afterEachTurn = std::move(hook); }

bool RunLoop::stopping() const { return state_->stopRequested; }

void RunLoop::stop()
{
    state_->stopRequested = true;
    state_->work.reset();
    state_->io.stop();
}

// ---- Timer ----

namespace {
// The shortest interval of a repeating timer, so that a zero interval cannot spin the loop.
constexpr RunLoop::Duration kMinimumInterval(100);
}  // namespace

std::shared_ptr<Timer> Timer::schedule(RunLoop::Duration interval, bool repeats, std::shared_ptr<void> target,
                                       std::function<void(Timer&)> fn)
{
    auto timer = std::make_shared<Timer>();
    timer->interval_ = std::max(interval, RunLoop::Duration::zero());
    timer->repeats_ = repeats;
    timer->target_ = std::move(target);
    timer->fn_ = std::move(fn);
    timer->entry_ = std::make_shared<RunLoop::Entry>();
    timer->entry_->due = later(RunLoop::main().now(), timer->interval_);
    timer->entry_->timer = timer;
    // The loop holds the timer (and through it the target) until it is invalidated.
    timer->entry_->fn = [self = timer] { self->onFire(); };
    RunLoop::main().schedule(timer->entry_);
    return timer;
}

void Timer::invalidate()
{
    if (!entry_) return;
    auto self = shared_from_this();   // dropping the loop's hold below may release the last owner
    auto entry = std::move(entry_);
    RunLoop::main().unschedule(entry);
    entry->fn = nullptr;   // drops the loop's hold on this timer
    // Let go of what the callback holds too, so that an owner captured by it is not kept.
    // A callback that is running holds its own copies until it returns.
    auto fn = std::move(fn_);
    fn_ = nullptr;
    auto target = std::move(target_);
}

bool Timer::isValid() const { return entry_ && entry_->fn; }

void Timer::onFire()
{
    if (!isValid()) return;
    auto self = shared_from_this();
    // The callback may invalidate the timer; its target lives until the callback returns.
    auto fn = fn_;
    auto keep = target_;
    if (repeats_) {
        RunLoop::Duration step = std::max(interval_, kMinimumInterval);
        RunLoop::TimePoint next = later(entry_->due, step);
        RunLoop::TimePoint now = RunLoop::main().now();
        if (next <= now) next = later(now, step);
        entry_->due = next;
        RunLoop::main().schedule(entry_);
    } else {
        invalidate();
    }
    if (fn) fn(*this);
}

void Timer::fire()
{
    if (!isValid()) return;
    if (!repeats_) {
        onFire();
        return;
    }
    auto self = shared_from_this();
    auto fn = fn_;
    auto keep = target_;
    if (fn) fn(*this);
}

void Timer::setFireDate(RunLoop::TimePoint when)
{
    if (!isValid()) return;
    RunLoop::main().unschedule(entry_);
    entry_->due = when;
    RunLoop::main().schedule(entry_);
}

RunLoop::TimePoint Timer::fireDate() const { return entry_ ? entry_->due : RunLoop::TimePoint{}; }

}  // namespace platform
