/*
 * Drives RunLoop::main() on its test clock, where advance, blockFor and runPending decide what
 * runs and when. The tests cover delayed calls keyed by target address, name and argument, and
 * Timer scheduling. They check that work due at the same moment runs in the order it was
 * scheduled, and that pending calls and live timers hold their targets alive. Fire-date changes,
 * overflow of huge delays, blocking waits, the after-each-turn hook, wall time, cross-thread post
 * and pumpUntil are covered too. The fixture calls reset(true) before and after each test so no
 * call, timer or clock value carries over. The real-clock tests call reset(false) and restore
 * reset(true) at their end.
 */
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::RunLoop;
using platform::seconds;
using platform::Timer;
using platform::Value;

namespace {

// Every test shares this one loop, so only the fixture's resets keep tests apart.
RunLoop& loop() { return RunLoop::main(); }

// Only its address, used as a cancellation key, and its shared_ptr lifetime matter to the tests.
struct SignalTarget {
    int id = 0;
};

class RunLoopTest : public testing::Test {
protected:
    // The resets at both ends drop work left by a failed test; per
    // ResetDropsEverythingAndReleasesTargets this invalidates timers and releases targets.
    void SetUp() override { loop().reset(true); }
    void TearDown() override { loop().reset(true); }

    // "name@seconds" entries, space separated, in the order things ran.
    std::string trace;
    void note(const std::string& name)
    {
        if (!trace.empty()) trace += ' ';
        // count() is read as microseconds here, so whole seconds and fractions can be formatted
        // differently.
        long long us = loop().now().count();
        // Whole seconds print as integers and fractions through std::to_string of a double:
        // 3000000 gives "3", and 7500000 gives "7.500000".
        trace += name + "@" + (us % 1000000 ? std::to_string(us / 1e6) : std::to_string(us / 1000000));
    }
    // Adapts note to the Value-taking callback performAfter expects; it captures this, so it must
    // not outlive the fixture.
    std::function<void(const Value&)> noting(const std::string& name)
    {
        return [this, name](const Value&) { note(name); };
    }
    std::function<void(Timer&)> noteTimer(const std::string& name)
    {
        return [this, name](Timer&) { note(name); };
    }

    // Two distinct targets let the tests show that cancelling by one address leaves the other's
    // calls alone.
    std::shared_ptr<SignalTarget> target = std::make_shared<SignalTarget>();
    std::shared_ptr<SignalTarget> other = std::make_shared<SignalTarget>();
};

TEST_F(RunLoopTest, CallsAndTimersDueTogetherRunInTheOrderScheduled)
{
    // Calls and timers due at 5 s are interleaved on purpose; the expected trace shows they run
    // strictly in scheduling order, whatever their kind or target.
    loop().performAfter(target, "a", Value(), seconds(5), noting("a"));
    auto timer = Timer::schedule(seconds(5), false, target, noteTimer("timer"));
    loop().performAfter(other, "b", Value(), seconds(5), noting("b"));
    loop().performAfter(target, "early", Value(), seconds(3), noting("early"));
    auto repeating = Timer::schedule(seconds(5), true, other, noteTimer("tick"));
    loop().performAfter(target, "c", Value(), seconds(5), noting("c"));

    // The clock reaches 4, so only the call due at 3 runs.
    loop().advance(seconds(4));
    EXPECT_EQ(trace, "early@3");
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "early@3 a@5 timer@5 b@5 tick@5 c@5");
    repeating->invalidate();
}

TEST_F(RunLoopTest, AdvanceRunsEachAtItsOwnMoment)
{
    loop().performAfter(target, "late", Value(), seconds(7.5), noting("late"));
    // The chained call is due at 2 + 1 = 3, before late at 7.5, so one advance runs it in between:
    // each item runs with now set to its own due time.
    loop().performAfter(target, "first", Value(), seconds(2), [this](const Value&) {
        note("first");
        loop().performAfter(target, "chained", Value(), seconds(1), noting("chained"));
    });
    loop().advance(seconds(10));
    EXPECT_EQ(trace, "first@2 chained@3 late@7.500000");
    // After the last item at 7.5 the clock still finishes at the full 10 s requested.
    EXPECT_EQ(loop().now(), seconds(10));
}

TEST_F(RunLoopTest, DelayZeroRunsOnTheNextPassNeverInline)
{
    bool ran = false;
    // A zero delay never runs inside performAfter; only the next runPending runs it.
    loop().performAfter(target, "now", Value(), seconds(0), [&](const Value&) { ran = true; });
    EXPECT_FALSE(ran);
    loop().runPending();
    EXPECT_TRUE(ran);

    // From inside a callback too: the new call waits until the running one has returned.
    loop().performAfter(target, "outer", Value(), seconds(0), [this](const Value&) {
        note("outer-start");
        // Queued while outer is running; the expected trace shows it waits until outer returns,
        // yet still runs within the same runPending.
        loop().performAfter(target, "inner", Value(), seconds(0), noting("inner"));
        note("outer-end");
    });
    loop().runPending();
    EXPECT_EQ(trace, "outer-start@0 outer-end@0 inner@0");
}

TEST_F(RunLoopTest, RunPendingRunsChainsOfImmediateCalls)
{
    int count = 0;
    // Each call schedules the next with zero delay until count reaches 5: calls 1 to 4 each add
    // one, and call 5 does not. runPending therefore keeps draining calls added during its own
    // pass.
    std::function<void(const Value&)> step = [&](const Value&) {
        if (++count < 5) loop().performAfter(target, "step", Value(), seconds(0), step);
    };
    loop().performAfter(target, "step", Value(), seconds(0), step);
    loop().runPending();
    EXPECT_EQ(count, 5);
}

TEST_F(RunLoopTest, NegativeDelayCountsAsZero)
{
    bool ran = false;
    // A negative delay is clamped to zero: it is not inline, and it runs on the next pass.
    loop().performAfter(target, "x", Value(), seconds(-3), [&](const Value&) { ran = true; });
    EXPECT_FALSE(ran);
    loop().runPending();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, CancelByCallByEqualArgumentAndAllOfATarget)
{
    // The argument is a dict, to show that cancellation compares arguments by value.
    Value row = Value::dict({{"id", 1}});
    loop().performAfter(target, "stop", Value(1), seconds(1), noting("stop1"));
    loop().performAfter(target, "stop", Value(2), seconds(1), noting("stop2"));
    loop().performAfter(target, "stop", row, seconds(1), noting("stopRow"));
    loop().performAfter(target, "play", Value(), seconds(1), noting("play"));
    loop().performAfter(other, "stop", Value(2), seconds(1), noting("otherStop2"));

    // Only target's "stop" with argument 2 goes; other's identical call is keyed by a different
    // address and stays.
    loop().cancelPerform(target.get(), "stop", Value(2));
    // A separately built dict equal to row cancels stopRow.
    loop().cancelPerform(target.get(), "stop", Value::dict({{"id", 1}}));   // equal, not the same
    // The string "1" is not equal to the integer 1, so stop1 survives and "stop" is still pending.
    loop().cancelPerform(target.get(), "stop", Value("1"));                 // not equal: stays
    EXPECT_TRUE(loop().hasPendingPerform(target.get(), "stop"));
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "stop1@1 play@1 otherStop2@1");

    trace.clear();
    loop().performAfter(target, "stop", Value(1), seconds(1), noting("stop1"));
    loop().performAfter(target, "stop", Value(2), seconds(1), noting("stop2"));
    loop().performAfter(target, "play", Value(), seconds(1), noting("play"));
    // Without an argument, every "stop" of target goes, whatever its argument.
    loop().cancelPerform(target.get(), "stop");
    EXPECT_FALSE(loop().hasPendingPerform(target.get(), "stop"));
    EXPECT_TRUE(loop().hasPendingPerform(target.get(), "play"));
    loop().advance(seconds(1));
    // The clock carries on from 1, so play is due at 1 + 1 = 2.
    EXPECT_EQ(trace, "play@2");

    trace.clear();
    loop().performAfter(target, "a", Value(), seconds(1), noting("a"));
    loop().performAfter(target, "b", Value(), seconds(2), noting("b"));
    loop().performAfter(other, "c", Value(), seconds(1), noting("c"));
    auto timer = Timer::schedule(seconds(1), false, target, noteTimer("timer"));
    // Drops a and b; the timer keeps running since a timer is cancelled only through its own
    // invalidate.
    loop().cancelAllPerforms(target.get());   // delayed calls only; the timer is its owner's
    loop().advance(seconds(5));
    // The clock stood at 2, so c and the timer are both due at 3, in scheduling order.
    EXPECT_EQ(trace, "c@3 timer@3");
}

TEST_F(RunLoopTest, CancelledCallInsideAnotherCallNeverRuns)
{
    loop().performAfter(target, "first", Value(), seconds(1), [this](const Value&) {
        note("first");
        // second is due at the same moment but scheduled later; cancelling it here keeps it from
        // running in this same advance.
        loop().cancelPerform(other.get(), "second");
    });
    loop().performAfter(other, "second", Value(), seconds(1), noting("second"));
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "first@1");
}

TEST_F(RunLoopTest, PendingCallKeepsItsTargetAliveUntilItRuns)
{
    std::weak_ptr<SignalTarget> watch = target;
    bool aliveDuringCall = false;
    // Reads watch rather than target, since target is reset before the call runs.
    loop().performAfter(target, "x", Value(), seconds(2), [&](const Value&) { aliveDuringCall = !watch.expired(); });
    target.reset();
    // After target.reset() the pending call holds the last strong reference, so the object is
    // still alive at 1 s.
    loop().advance(seconds(1));
    EXPECT_FALSE(watch.expired());
    loop().advance(seconds(1));
    EXPECT_TRUE(aliveDuringCall);
    // The reference is dropped once the call has run.
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, CancellingReleasesTheTarget)
{
    std::weak_ptr<SignalTarget> watch = target;
    loop().performAfter(target, "x", Value(), seconds(2), noting("x"));
    // The address is taken before reset, because cancelPerform matches by address alone.
    const void* key = target.get();
    target.reset();
    loop().cancelPerform(key, "x");
    // Cancelling drops the loop's reference, which was the last one, so the target goes at once.
    EXPECT_TRUE(watch.expired());
    loop().advance(seconds(5));
    EXPECT_EQ(trace, "");
}

// A screen that, as it goes away, cancels what it scheduled on a helper of its own.
struct Screen {
    const void* helper = nullptr;
    // Runs from inside the loop's own cancelAllPerforms when that releases the last reference, so
    // the cancellation re-enters the loop.
    ~Screen() { RunLoop::main().cancelAllPerforms(helper); }
};

TEST_F(RunLoopTest, TargetDestroyedByCancellingMayCancelMoreCalls)
{
    auto screen = std::make_shared<Screen>();
    screen->helper = other.get();
    loop().performAfter(screen, "a", Value(), seconds(1), noting("a"));
    loop().performAfter(other, "b", Value(), seconds(1), noting("b"));
    loop().performAfter(other, "c", Value(), seconds(1), noting("c"));
    loop().performAfter(target, "d", Value(), seconds(1), noting("d"));
    const void* key = screen.get();
    screen.reset();
    // Dropping a releases screen, whose destructor cancels b and c during this same cancel; only d
    // is left to run.
    loop().cancelAllPerforms(key);
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "d@1");
}

TEST_F(RunLoopTest, LiveTimerKeepsItsTargetAliveUntilInvalidated)
{
    std::weak_ptr<SignalTarget> watch = target;
    int fires = 0;
    auto timer = Timer::schedule(seconds(1), true, target, [&](Timer&) { ++fires; });
    target.reset();
    std::weak_ptr<Timer> timerWatch = timer;
    // The loop keeps a live timer alive with no outside reference; timerWatch confirms it.
    timer.reset();   // the loop keeps a live timer
    loop().advance(seconds(3));
    // With a 1 s interval, three seconds give fires at 1, 2 and 3.
    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(watch.expired());
    ASSERT_FALSE(timerWatch.expired());
    // Invalidating drops the loop's hold, which frees both the timer and its target at once.
    timerWatch.lock()->invalidate();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(timerWatch.expired());
    loop().advance(seconds(3));
    EXPECT_EQ(fires, 3);
}

TEST_F(RunLoopTest, OneShotTimerReleasesItsTargetAfterFiring)
{
    std::weak_ptr<SignalTarget> watch = target;
    auto timer = Timer::schedule(seconds(1), false, target, noteTimer("once"));
    target.reset();
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "once@1");
    // A one-shot is invalid after its fire and has released its target.
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, TargetSurvivesUntilTheCallbackThatInvalidatesItsTimerReturns)
{
    std::weak_ptr<SignalTarget> watch = target;
    bool aliveAfterInvalidate = false;
    auto timer = Timer::schedule(seconds(1), true, target, [&](Timer& t) {
        // Invalidating from inside its own callback must not free the target before the callback
        // returns; the flag records that it was still alive.
        t.invalidate();
        aliveAfterInvalidate = !watch.expired();
    });
    target.reset();
    timer.reset();
    loop().advance(seconds(1));
    EXPECT_TRUE(aliveAfterInvalidate);
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, InvalidatingReleasesWhatTheCallbackHolds)
{
    // A callback holding its owner strongly must not keep the pair alive once invalidated.
    struct Owner {
        std::shared_ptr<Timer> timer;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    // The callback owns owner, and owner owns the timer, a cycle that only invalidate can break by
    // dropping the callback. A null target is accepted.
    owner->timer = Timer::schedule(seconds(1), true, nullptr, [owner](Timer&) {});
    owner->timer->invalidate();
    owner.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, RepeatingTimerOfTwentySecondsFiresFiveTimesInOneHundred)
{
    // A 20 s interval over 100 s gives fires at 20, 40, 60, 80 and 100, all within one advance.
    auto timer = Timer::schedule(seconds(20), true, target, noteTimer("poll"));
    loop().advance(seconds(100));
    EXPECT_EQ(trace, "poll@20 poll@40 poll@60 poll@80 poll@100");
    timer->invalidate();

    trace.clear();
    loop().reset(true);
    timer = Timer::schedule(seconds(20), true, target, noteTimer("poll"));
    // One-second steps give the same fire times, so stepping the clock does not make the schedule
    // drift.
    for (int i = 0; i < 100; ++i) loop().advance(seconds(1));
    EXPECT_EQ(trace, "poll@20 poll@40 poll@60 poll@80 poll@100");
    // The next fire is due at 120, which the clock at 119 has not reached.
    loop().advance(seconds(19));
    EXPECT_EQ(trace, "poll@20 poll@40 poll@60 poll@80 poll@100");
    timer->invalidate();
}

TEST_F(RunLoopTest, FireAtOnceKeepsTheSchedule)
{
    auto timer = Timer::schedule(seconds(20), true, target, noteTimer("poll"));
    loop().advance(seconds(5));
    // A manual fire at 5 runs the callback now but leaves fireDate at 20.
    timer->fire();
    EXPECT_EQ(trace, "poll@5");
    EXPECT_EQ(timer->fireDate(), seconds(20));
    loop().advance(seconds(35));
    // The clock goes from 5 to 40, so the scheduled fires at 20 and 40 follow.
    EXPECT_EQ(trace, "poll@5 poll@20 poll@40");
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();

    trace.clear();
    auto once = Timer::schedule(seconds(10), false, target, noteTimer("once"));
    // The clock stands at 40, so this manual fire notes once@40. It invalidates the one-shot, so
    // the fire scheduled for 50 never comes.
    once->fire();
    EXPECT_FALSE(once->isValid());
    loop().advance(seconds(20));
    EXPECT_EQ(trace, "once@40");
}

TEST_F(RunLoopTest, FireDateInThePastFiresAtOnceThenEveryInterval)
{
    auto timer = Timer::schedule(seconds(1), true, target, noteTimer("tick"));
    loop().advance(seconds(2.5));
    EXPECT_EQ(trace, "tick@1 tick@2");
    // A date 10 s in the past fires once at the current 2.5. The next ticks fall at 3.5 and 4.5,
    // counted from that fire rather than the old whole-second grid.
    timer->setFireDate(loop().now() - seconds(10));
    loop().runPending();
    EXPECT_EQ(trace, "tick@1 tick@2 tick@2.500000");
    loop().advance(seconds(2));
    EXPECT_EQ(trace, "tick@1 tick@2 tick@2.500000 tick@3.500000 tick@4.500000");

    trace.clear();
    // distantPast acts the same: one fire now at 4.5, then one per interval, at 5.5.
    timer->setFireDate(RunLoop::distantPast());
    loop().runPending();
    loop().advance(seconds(1));
    EXPECT_EQ(trace, "tick@4.500000 tick@5.500000");
    timer->invalidate();
}

TEST_F(RunLoopTest, FarFutureFireDateSuspendsTheTimer)
{
    auto timer = Timer::schedule(seconds(1), true, target, noteTimer("tick"));
    loop().advance(seconds(1));
    // distantFuture suspends the timer without invalidating it.
    timer->setFireDate(RunLoop::distantFuture());
    loop().advance(seconds(1000));
    EXPECT_EQ(trace, "tick@1");
    EXPECT_TRUE(timer->isValid());
    // The clock is at 1 + 1000 = 1001, so the resumed tick falls at 1003.
    timer->setFireDate(loop().now() + seconds(2));
    loop().advance(seconds(2.5));
    EXPECT_EQ(trace, "tick@1 tick@1003");
    timer->invalidate();
}

TEST_F(RunLoopTest, FarFutureDelaysAndIntervalsDoNotOverflow)
{
    // Duration::max and 1e300 s must not overflow when added to now: nothing fires within 1e6 s,
    // and the fire date stays beyond it.
    auto timer = Timer::schedule(RunLoop::Duration::max(), true, target, noteTimer("never"));
    loop().performAfter(target, "never", Value(), RunLoop::Duration::max(), noting("never"));
    loop().performAfter(target, "huge", Value(), seconds(1e300), noting("never"));
    loop().advance(seconds(1e6));
    EXPECT_EQ(trace, "");
    EXPECT_GT(timer->fireDate(), seconds(1e6));
    timer->invalidate();
}

TEST_F(RunLoopTest, BlockingWaitRunsNothingAndDueWorkFollowsInOrder)
{
    auto timer = Timer::schedule(seconds(5), false, target, noteTimer("timer"));
    loop().performAfter(target, "call", Value(), seconds(3), noting("call"));
    auto repeating = Timer::schedule(seconds(4), true, other, noteTimer("tick"));
    loop().post([this] { note("posted"); });

    // blockFor moves the clock 10 s without running anything, posted closures included.
    loop().blockFor(seconds(10));
    EXPECT_EQ(trace, "");
    EXPECT_EQ(loop().now(), seconds(10));
    // Posted closures go first, then due items by due time: call at 3, tick at 4 and timer at 5,
    // each noted at 10.
    loop().runPending();
    // A repeating timer that missed several fires fires once, then goes on every interval.
    EXPECT_EQ(trace, "posted@10 call@10 tick@10 timer@10");
    trace.clear();
    loop().advance(seconds(4));
    // The next tick is counted from the late fire at 10, giving 14.
    EXPECT_EQ(trace, "tick@14");
    repeating->invalidate();
}

TEST_F(RunLoopTest, BlockingWaitInsideACallbackDefersWhatFellDue)
{
    loop().performAfter(target, "start", Value(), seconds(1), [this](const Value&) {
        note("start");
        // The wait moves the clock from 1 to 3 inside the callback; during, due at 2, is deferred
        // until the callback returns and runs at 3.
        loop().blockFor(seconds(2));
        note("after-wait");
    });
    loop().performAfter(target, "during", Value(), seconds(2), noting("during"));
    loop().performAfter(target, "later", Value(), seconds(4), noting("later"));
    loop().advance(seconds(5));
    EXPECT_EQ(trace, "start@1 after-wait@3 during@3 later@4");
    EXPECT_EQ(loop().now(), seconds(5));
}

// The launch wait: the window draws before it and keeps taking its events during it, and a
// close (stop) ends it.
TEST_F(RunLoopTest, AWaitThatShowsRunsTheTurnHookAndEndsOnStop)
{
    int turns = 0;
    loop().setAfterEachTurn([&] { ++turns; });
    // The hook runs once, and the clock ends exactly 2 s later.
    loop().waitShowing(seconds(2));
    EXPECT_EQ(turns, 1) << "the picture is drawn before the clock jumps";
    EXPECT_EQ(loop().now(), seconds(2));

    loop().reset(false);
    turns = 0;
    loop().setAfterEachTurn([&] {
        // waitShowing(3600) ends after the third turn because the hook calls stop().
        if (++turns == 3) loop().stop();
    });
    loop().waitShowing(seconds(3600));
    EXPECT_EQ(turns, 3) << "the window is served during the wait, and a close ends it";
    // The hook lives on the shared loop, so it is cleared before the test ends.
    loop().setAfterEachTurn(nullptr);
}

TEST_F(RunLoopTest, ResetDropsEverythingAndReleasesTargets)
{
    std::weak_ptr<SignalTarget> watch = target;
    loop().performAfter(target, "x", Value(), seconds(1), noting("x"));
    auto timer = Timer::schedule(seconds(1), true, target, noteTimer("t"));
    target.reset();
    // The reset invalidates the timer and drops the pending call, so only the test's own timer
    // reference is left on the target.
    loop().reset(true);
    EXPECT_FALSE(timer->isValid());
    timer.reset();
    EXPECT_TRUE(watch.expired());
    loop().advance(seconds(5));
    EXPECT_EQ(trace, "");
}

TEST_F(RunLoopTest, WallClockMovesWithTheTestClock)
{
    // Wall time is set once and then moves with the test clock: 90 s later it reads exactly 90
    // more.
    loop().setWallTime(1700000000.0);
    loop().advance(seconds(90));
    EXPECT_DOUBLE_EQ(loop().wallNow(), 1700000090.0);
}

TEST_F(RunLoopTest, PostFromAnotherThreadRunsOnTheLoopInOrder)
{
    std::vector<int> seen;
    // The test thread pumps the loop, so callbacks are expected to run on it.
    std::thread::id loopThread = std::this_thread::get_id();
    bool allOnLoop = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            loop().post([&, i] {
                seen.push_back(i);
                allOnLoop = allOnLoop && std::this_thread::get_id() == loopThread;
            });
    });
    worker.join();
    // pumpUntil runs posted work until the condition holds and returns false if its time guard
    // runs out first.
    ASSERT_TRUE(loop().pumpUntil([&] { return seen.size() == 100; }));
    EXPECT_TRUE(allOnLoop);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST_F(RunLoopTest, PumpUntilGivesUpAfterItsGuard)
{
    // With the condition never true, pumpUntil gives up after the 20 ms guard and returns false.
    EXPECT_FALSE(loop().pumpUntil([] { return false; }, std::chrono::milliseconds(20)));
}

// A test waiting for other threads must leave them the cores: with nothing posted the wait
// sleeps between looks at its condition (every 5 ms) instead of spinning.
TEST_F(RunLoopTest, AWaitWithNothingPostedSleepsBetweenLooksAtItsCondition)
{
    int looks = 0;
    EXPECT_FALSE(loop().pumpUntil([&] { return ++looks, false; }, std::chrono::milliseconds(100)));
    EXPECT_GE(looks, 1);
    // One look per 5 ms over 100 ms is 20, plus two for the first and last looks, so 22 at most.
    EXPECT_LE(looks, 100 / 5 + 2);
}

TEST(RunLoopRealClock, TimerFiresAndStopEndsRun)
{
    RunLoop& main = RunLoop::main();
    main.reset(false);
    auto start = main.now();
    // Written by the timer callback, which runs on the loop thread inside run().
    RunLoop::TimePoint firedAt{};
    std::atomic<bool> done{false};
    auto timer = Timer::schedule(std::chrono::milliseconds(20), false, nullptr, [&](Timer&) {
        firedAt = main.now();
        main.stop();
    });
    // A suspended timer must not keep the loop busy or fire.
    bool suspendedFired = false;
    auto suspended = Timer::schedule(std::chrono::milliseconds(1), true, nullptr, [&](Timer&) { suspendedFired = true; });
    // Its 1 ms interval would fire during the 20 ms wait unless the distantFuture date truly
    // suspends it.
    suspended->setFireDate(RunLoop::distantFuture());
    // Watchdog: ends run() should the timer never fire.
    std::thread guard([&] {
        // The guard polls every 10 ms for up to 500 rounds, about 5 s, then posts a stop so run()
        // cannot hang.
        for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) main.post([&] { main.stop(); });
    });
    main.run();
    done = true;
    guard.join();
    // On the real clock the one-shot fires no sooner than its 20 ms delay.
    EXPECT_GE(firedAt - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(suspendedFired);
    suspended->invalidate();

    // post() from another thread reaches a running loop.
    std::thread poster([&] { main.post([&] { main.stop(); }); });
    main.run();
    poster.join();
    // Restores the reset(true) state later tests expect.
    main.reset(true);
}

// The window draws after each turn of the real loop: the hook runs after every handler, and
// sees what the handler changed.
TEST(RunLoopTurnHookTest, RunsAfterEveryHandlerOfRun)
{
    RunLoop& main = RunLoop::main();
    main.reset(false);
    std::vector<int> seen;
    int value = 0;
    // Records value after each handler, showing the hook sees what the handler changed.
    main.setAfterEachTurn([&] { seen.push_back(value); });
    main.post([&] { value = 1; });
    main.post([&] { value = 2; });
    main.post([&] { main.stop(); });
    main.run();
    main.setAfterEachTurn(nullptr);
    // Three posted handlers give three hook runs. The stop handler leaves value at 2, so the hook
    // also runs after the handler that stops the loop.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    main.reset(true);
}

}  // namespace
