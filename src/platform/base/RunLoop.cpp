#include "platform/base/RunLoop.h"

#include <asio.hpp>

#include <map>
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
};

struct RunLoop::State {
    asio::io_context io;
    asio::steady_timer timer{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::map<std::pair<long long, uint64_t>, std::shared_ptr<Entry>> queue;
    uint64_t nextSeq = 1;
    TimePoint testNow{};
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    double wallOffset = 0;   // seconds added to the clock's own reading
    double testWallBase = 0; // test clock: wall time at testNow == 0
    bool duePosted = false;
    bool armedAt = false;
    TimePoint armedFor{};
};

namespace {
std::pair<long long, uint64_t> keyOf(const RunLoop::Entry& e) { return {e.due.count(), e.seq}; }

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

void RunLoop::reset(bool testClock)
{
    auto queue = std::move(state_->queue);
    state_->queue.clear();
    for (auto& [key, entry] : queue) entry->scheduled = false;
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

void RunLoop::post(std::function<void()> fn) { asio::post(state_->io, std::move(fn)); }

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
    entry->due = now() + std::max(delay, Duration::zero());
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
static void removeMatching(std::map<std::pair<long long, uint64_t>, std::shared_ptr<RunLoop::Entry>>& queue,
                           Match match)
{
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->second->perform && match(*it->second)) {
            it->second->scheduled = false;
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

void RunLoop::blockFor(Duration d)
{
    if (d <= Duration::zero()) return;
    if (testClock_) {
        state_->testNow += d;
        armTimer();
        return;
    }
    std::this_thread::sleep_for(d);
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
    if (state_->armedAt && state_->armedFor <= first.due) return;
    state_->armedAt = true;
    state_->armedFor = first.due;
    state_->timer.expires_at(state_->epoch + first.due);
    state_->timer.async_wait([this](const asio::error_code& error) {
        if (error) return;   // re-armed or cancelled
        state_->armedAt = false;
        runDue(now());
        armTimer();
    });
}

// Runs entries due by upTo that were scheduled before this pass began, in (due, order).
void RunLoop::runDue(TimePoint upTo)
{
    uint64_t seqLimit = state_->nextSeq;
    for (;;) {
        auto it = state_->queue.begin();
        while (it != state_->queue.end() && it->second->seq >= seqLimit && it->second->due <= upTo) ++it;
        if (it == state_->queue.end() || it->second->due > upTo) break;
        std::shared_ptr<Entry> entry = it->second;
        state_->queue.erase(it);
        entry->scheduled = false;
        auto fn = entry->fn;
        fn();
    }
    armTimer();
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
        size_t before = state_->queue.size();
        if (testClock_) runDue(state_->testNow);
        if (!ran && state_->queue.size() == before) break;
    }
}

void RunLoop::advance(Duration d)
{
    TimePoint target = now() + d;
    for (;;) {
        pollIo();
        auto it = state_->queue.begin();
        if (it == state_->queue.end() || it->second->due > target) break;
        std::shared_ptr<Entry> entry = it->second;
        state_->queue.erase(it);
        entry->scheduled = false;
        if (testClock_ && entry->due > state_->testNow) state_->testNow = entry->due;
        auto fn = entry->fn;
        fn();
    }
    if (testClock_ && state_->testNow < target) state_->testNow = target;
    runPending();
}

bool RunLoop::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard)
{
    auto deadline = std::chrono::steady_clock::now() + guard;
    runPending();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        state_->io.restart();
        state_->io.run_one_for(std::chrono::milliseconds(5));
        if (testClock_) runDue(state_->testNow);
    }
    return true;
}

void RunLoop::run()
{
    state_->io.restart();
    state_->work.emplace(state_->io.get_executor());
    armTimer();
    state_->io.run();
    state_->work.reset();
}

void RunLoop::stop()
{
    state_->work.reset();
    state_->io.stop();
}

// ---- Timer ----

std::shared_ptr<Timer> Timer::schedule(RunLoop::Duration interval, bool repeats, std::shared_ptr<void> target,
                                       std::function<void(Timer&)> fn)
{
    auto timer = std::make_shared<Timer>();
    timer->interval_ = std::max(interval, RunLoop::Duration::zero());
    timer->repeats_ = repeats;
    timer->target_ = std::move(target);
    timer->fn_ = std::move(fn);
    timer->entry_ = std::make_shared<RunLoop::Entry>();
    timer->entry_->due = RunLoop::main().now() + timer->interval_;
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
    target_.reset();
}

bool Timer::isValid() const { return entry_ != nullptr; }

void Timer::onFire()
{
    if (!entry_) return;
    auto self = shared_from_this();
    if (repeats_) {
        RunLoop::Duration step = interval_ > RunLoop::Duration::zero() ? interval_ : RunLoop::Duration(1);
        RunLoop::TimePoint next = entry_->due + step;
        RunLoop::TimePoint now = RunLoop::main().now();
        if (next <= now) next = now + step;
        entry_->due = next;
        RunLoop::main().schedule(entry_);
        fn_(*this);
    } else {
        auto fn = fn_;
        auto keep = target_;
        invalidate();
        fn(*this);
    }
}

void Timer::fire()
{
    if (!entry_) return;
    if (repeats_) {
        auto self = shared_from_this();
        fn_(*this);
        return;
    }
    onFire();
}

void Timer::setFireDate(RunLoop::TimePoint when)
{
    if (!entry_) return;
    RunLoop::main().unschedule(entry_);
    entry_->due = when;
    RunLoop::main().schedule(entry_);
}

RunLoop::TimePoint Timer::fireDate() const { return entry_ ? entry_->due : RunLoop::TimePoint{}; }

}  // namespace platform
