/*
 * Drives the shared Application through launch, background, foreground and terminate with a
 * delegate that records each callback as a word in one trace string, so each test compares a
 * single space-separated string against the expected order. Notices observed through NoticeCenter
 * append to the same trace, which shows where each notice falls next to its delegate call. Each
 * test resets the main run loop and the shared application first, and TearDown resets the
 * application again; the keep-alive test moves the run loop's clock by hand rather than waiting.
 */
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/device/Application.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Every callback appends its word to trace; didFinishLaunching uses the comma operator to record
// the word and then return true.
class TraceDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching() override { return add("launch"), true; }
    void willResignActive() override { add("resign"); }
    void didEnterBackground() override { add("background"); }
    void willEnterForeground() override { add("foreground"); }
    void didBecomeActive() override { add("active"); }
    void willTerminate() override { add("terminate"); }

    // Puts one space between words and none before the first, so the trace compares directly with
    // a literal string.
    void add(const char* event)
    {
        if (!trace.empty()) trace += " ";
        trace += event;
    }
    std::string trace;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        Application::shared().reset();
        delegate = std::make_shared<TraceDelegate>();
    }
    void TearDown() override { Application::shared().reset(); }
    // Moves the main run loop's clock forward by s seconds without waiting in real time, so timers
    // that fall due within it fire.
    static void advance(double s) { RunLoop::main().advance(seconds(s)); }

    std::shared_ptr<TraceDelegate> delegate;
};

TEST_F(ApplicationTest, LifeEventsArriveInThePlatformOrder)
{
    Application& app = Application::shared();
    app.launch(delegate);
    app.enterForeground();   // not in the background: nothing
    app.enterBackground();
    app.enterBackground();   // already there: nothing
    EXPECT_TRUE(app.isInBackground());
    app.enterForeground();
    app.terminate();
    // Launch alone gives launch then active; the early enterForeground and the second
    // enterBackground add nothing, and coming back from the background gives foreground then
    // active.
    EXPECT_EQ(delegate->trace, "launch active resign background foreground active terminate");
}

TEST_F(ApplicationTest, NoticesFollowTheDelegateCallsTheyMirror)
{
    const std::pair<const char*, const char*> notices[] = {
        {Application::kWillResignActiveNotice, "resign-notice"},
        {Application::kDidBecomeActiveNotice, "active-notice"},
        {Application::kWillTerminateNotice, "terminate-notice"},
    };
    // Only its address is used, as the key the three handlers are added under and removed by.
    int observer = 0;
    for (const auto& [name, label] : notices)
        NoticeCenter::shared().addObserver(&observer, name, [this, label](const Notice&) { delegate->add(label); });

    Application& app = Application::shared();
    app.launch(delegate);
    app.enterBackground();
    app.enterForeground();
    app.terminate();
    NoticeCenter::shared().removeObserver(&observer);
    // Each notice label lands right after its delegate word, as in "resign resign-notice", so the
    // notice follows the delegate call.
    EXPECT_EQ(delegate->trace,
              "launch active active-notice resign resign-notice background foreground active active-notice "
              "terminate terminate-notice");
}

TEST_F(ApplicationTest, KeepAliveRunsEveryPeriodOnlyWhileInTheBackground)
{
    Application& app = Application::shared();
    app.launch(delegate);
    int beats = 0;
    // A 599-second period is refused here, outside the background, and leaves no handler; 600 is
    // accepted once in the background.
    EXPECT_FALSE(app.setKeepAliveTimeout(599, [&] { ++beats; }));
    EXPECT_FALSE(app.hasKeepAliveHandler());

    app.enterBackground();
    ASSERT_TRUE(app.setKeepAliveTimeout(600, [&] { ++beats; }));
    advance(599);
    EXPECT_EQ(beats, 0);
    advance(1);
    // The first beat comes at exactly 600 s; 1200 s more give beats at 1200 and 1800, three in
    // all.
    EXPECT_EQ(beats, 1);
    advance(1200);
    EXPECT_EQ(beats, 3);

    app.enterForeground();
    advance(1800);
    EXPECT_EQ(beats, 3);   // kept but idle while active
    app.enterBackground();
    // Back in the background the kept handler runs again: 600 s more give the fourth beat.
    advance(600);
    EXPECT_EQ(beats, 4);
    // Once cleared, 1800 s, three whole periods, add no beat.
    app.clearKeepAliveTimeout();
    advance(1800);
    EXPECT_EQ(beats, 4);
}

}  // namespace
