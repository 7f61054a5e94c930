/*
 * Checks the order in which screen boards get lifecycle and bar signals when they are pushed,
 * popped, presented, dismissed, laid out, replaced as root or switched as tabs. It also checks
 * where the bar, the views and hit testing stand during and after each animated move. TraceBoard
 * appends each signal to one shared trace as name:event words. take() returns the trace gathered
 * since its last call and empties it, so each expectation covers only the steps just before it.
 * Animated moves end only when the test advances the clock by their duration.
 */
#include "UiTestSupport.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

// Written by every TraceBoard. SetUp clears it, so a test sees no events left over from the
// previous test.
std::string gLifecycleTrace;

// Writes every lifecycle and bar event it gets as "<name>:<EVENT> ".
class TraceBoard : public ScreenBoard {
public:
    explicit TraceBoard(std::string name) : name_(std::move(name)) {}
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(UISignal& s)
    {
        std::string n = s.shortName();
        // at() throws for any signal name not in this map, so an unexpected screen-board signal
        // fails the test and never passes unrecorded.
        static const std::map<std::string, std::string> shortForms = {
            {"CREATE_VIEWS", "C"}, {"LAYOUT_VIEWS", "L"},   {"LOAD_DATAS", "LD"},      {"WILL_APPEAR", "WA"},
            {"DID_APPEAR", "DA"},  {"WILL_DISAPPEAR", "WD"}, {"DID_DISAPPEAR", "DD"},  {"FREE_DATAS", "FD"},
            {"DELETE_VIEWS", "X"}};
        gLifecycleTrace += name_ + ":" + shortForms.at(n) + " ";
    }
    void handleUISignal_NaviBar(UISignal& s)
    {
        gLifecycleTrace += name_ + ":" + s.shortName() + " ";
        // The left bar button pops this board animated, so a tap records LEFT_TOUCHED followed by
        // the pop's own events.
        if (s.is(NaviBar::LEFT_TOUCHED())) stack()->pop(true);
    }
    // Logged after FD and X once a stack lets this board go.
    void unload() override { gLifecycleTrace += name_ + ":unload "; }

private:
    std::string name_;
};

const ClassInfo& TraceBoard::classInfo()
{
    // The parent info is ScreenBoard's. The table sends signals keyed "ScreenBoard" and "NaviBar"
    // to the two handlers above.
    static const ClassInfo info("TraceBoard", &ScreenBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &TraceBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &TraceBoard::handleUISignal_NaviBar),
                                });
    return info;
}

class ScreenLifecycleTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        gLifecycleTrace.clear();
    }
    void TearDown() override
    {
        // The router is process-wide, so its registrations and current tab are cleared before the
        // next test.
        TabRouter::shared().reset();
        UiTest::TearDown();
    }
    std::string take()
    {
        std::string t = gLifecycleTrace;
        gLifecycleTrace.clear();
        // Drops the space that ends every entry, so traces compare exactly; an empty trace stays
        // empty.
        if (!t.empty()) t.pop_back();
        return t;
    }
};

TEST_F(ScreenLifecycleTest, PushPopAndModalDeliverEventsInPlatformOrder)
{
    auto a = make<TraceBoard>("A");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    // Becoming root builds the board and makes it appear at once, with no animation.
    EXPECT_EQ(take(), "A:C A:L A:LD A:WA A:DA");

    stack->push(make<TraceBoard>("B"), true);
    // An animated push builds B and sends the will-events to both boards; the did-events wait for
    // the move to end.
    EXPECT_EQ(take(), "B:C B:L B:LD A:WD B:WA");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(take(), "A:DD B:DA");

    stack->pop(true);
    EXPECT_EQ(take(), "B:WD A:WA");
    advance(BoardStack::kPushDuration);
    // The popped screen is let go once it has disappeared.
    EXPECT_EQ(take(), "B:DD A:DA B:FD B:X B:unload");

    a->present(make<TraceBoard>("M"), true);
    EXPECT_EQ(take(), "M:C M:L M:LD A:WD M:WA");
    advance(ViewController::kPresentDuration);
    // A present follows the same order as a push: the did-events come only after kPresentDuration.
    EXPECT_EQ(take(), "A:DD M:DA");
    a->dismiss(true);
    EXPECT_EQ(take(), "M:WD A:WA");
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(take(), "M:DD A:DA M:FD M:X M:unload");
}

TEST_F(ScreenLifecycleTest, AChildAddedToAShownScreenAppearsWithItAndLeavesAfterIt)
{
    auto a = make<TraceBoard>("A");
    window->setRootViewController(make<BoardStack>("root", a));
    auto m = make<TraceBoard>("M");
    a->present(m, true);
    // Added while its parent is still coming: it comes along and has appeared when the parent has.
    auto early = make<TraceBoard>("E");
    m->view()->addSubview(early->view()->sharedView());
    take();
    m->addChild(early);
    // E was added while M is still appearing, so it gets only WA now and gets DA together with M.
    EXPECT_EQ(take(), "E:WA");
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(take(), "A:DD M:DA E:DA");

    // Added once the parent is shown, its view already in the parent's: it appears at once.
    auto late = make<TraceBoard>("L");
    m->view()->addSubview(late->view()->sharedView());
    take();
    m->addChild(late);
    EXPECT_EQ(take(), "L:WA L:DA");
    // A child whose view stands elsewhere is not on screen.
    auto away = make<TraceBoard>("W");
    away->view();
    take();
    m->addChild(away);
    // W's view is not inside M's view, so adding W as a child sends it nothing.
    EXPECT_EQ(take(), "");

    // Leaving, the parent is told first, then its children on screen.
    a->dismiss(true);
    EXPECT_EQ(take(), "M:WD E:WD L:WD A:WA");
    advance(ViewController::kPresentDuration);
    const std::string left = take();
    // Only the start of the trace is checked, since freeing events may follow the did-events.
    EXPECT_EQ(left.rfind("M:DD E:DD L:DD A:DA", 0), 0u) << left;
}

TEST_F(ScreenLifecycleTest, UnanimatedMovesFinishAtOnceAndPopToFirstDropsTheMiddle)
{
    auto a = make<TraceBoard>("A");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    stack->push(make<TraceBoard>("B"), false);
    stack->push(make<TraceBoard>("C"), false);
    take();
    stack->popToFirst(false);
    // With no animation every event comes at once. B was covered and gets no disappear events, yet
    // it is freed along with C, in stack order.
    EXPECT_EQ(take(), "C:WD A:WA C:DD A:DA B:FD B:X B:unload C:FD C:X C:unload");
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(ScreenLifecycleTest, SameScreenNeverTwiceOnOneStack)
{
    auto a = make<TraceBoard>("A");
    auto shared = make<TraceBoard>("S");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    EXPECT_TRUE(stack->push(shared, false));
    // Pushing a board already on the stack returns false and leaves the stack at two.
    EXPECT_FALSE(stack->push(shared, true));
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

TEST_F(ScreenLifecycleTest, ScreenMovesToANewStackWhenTheRootIsReplaced)
{
    auto main = make<TraceBoard>("M");
    window->setRootViewController(make<BoardStack>("root", main));
    take();
    auto listen = make<TraceBoard>("L");
    window->setRootViewController(make<BoardStack>("root", listen));
    // Replacing the root sends the old board its disappear events at once, and the new one is
    // built and shown.
    EXPECT_EQ(take(), "M:WD M:DD L:C L:L L:LD L:WA L:DA");
    listen.reset();
    auto again = make<BoardStack>("root", main);
    window->setRootViewController(again);
    EXPECT_EQ(main->stack(), again.get());
    // M moves to the new stack and reappears. L is freed only after it has disappeared, as the
    // test no longer holds it.
    EXPECT_EQ(take(), "L:WD L:DD M:WA M:DA L:FD L:X L:unload");
}

TEST_F(ScreenLifecycleTest, BackButtonOfTheScreenSendsLeftTouched)
{
    auto a = make<TraceBoard>("A");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    auto b = make<TraceBoard>("B");
    stack->push(b, false);
    b->setTitle("注册");
    b->showBarButton(BarSide::Left, BarButton::image("navi_back"));
    take();
    NaviBar* bar = stack->naviBar();
    ASSERT_NE(bar->leftButton(), nullptr);
    EXPECT_EQ(bar->title(), "注册");
    UserInput::tap(*bar->leftButton());
    // The tap reaches B's NaviBar handler, which pops B; the pop's will-events follow at once.
    EXPECT_EQ(take(), "B:LEFT_TOUCHED B:WD A:WA");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(stack->topViewController(), a.get());
}

TEST_F(ScreenLifecycleTest, ContentStartsBelowTheBarUnlessTheScreenReachesUnderIt)
{
    auto a = make<TraceBoard>("A");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
    take();
    a->setExtendsUnderBars(false);
    stack->layoutContent();
    // Leaving room for a 64-point bar gives a frame of 568 - 64 = 504 points.
    EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504}));
    // The layout signal is queued and arrives only when pending run-loop work runs.
    RunLoop::main().runPending();
    EXPECT_EQ(take(), "A:L");   // the new size reaches the screen as LAYOUT_VIEWS
    stack->setNaviBarHidden(true, false);
    // With the bar hidden, the view fills the window again.
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
}

// Going back, the leaving screen stays in front until its move ends, but the bar shows the
// returning screen's title and buttons from the move's start, as a new screen's does at once.
TEST_F(ScreenLifecycleTest, GoingBackTheBarShowsTheReturningScreenFromTheStart)
{
    auto a = make<TraceBoard>("A");
    a->setTitle("甲");
    a->showBarButton(BarSide::Right, BarButton::titled("编辑"));
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    auto b = make<TraceBoard>("B");
    b->setTitle("乙");
    stack->push(b, true);
    NaviBar* bar = stack->naviBar();
    EXPECT_EQ(bar->title(), "乙");
    EXPECT_EQ(bar->rightButton(), nullptr);
    advance(BoardStack::kPushDuration);

    stack->pop(true);
    // Lays out the windows so the hit test sees the current positions mid-move.
    Window::layoutAll();
    EXPECT_EQ(Window::hitTestScreen({160, 300})->viewController(), b.get()) << "the leaving page is in front";
    EXPECT_EQ(bar->title(), "甲");
    EXPECT_NE(bar->rightButton(), nullptr);
    EXPECT_EQ(bar->leftButton(), nullptr) << "the first screen has no way back";
    advance(BoardStack::kPushDuration - 0.01);
    EXPECT_EQ(bar->title(), "甲");
    advance(0.02);
    // The title checked just before and just after the move's end stays the returning screen's.
    EXPECT_EQ(bar->title(), "甲");
    EXPECT_EQ(Window::hitTestScreen({160, 300})->viewController(), a.get());
}

// A screen over the whole window leaves the window's views as they lay: what lay over the
// presenting screen before (a button laid on the window) lies over it again once it closes.
TEST_F(ScreenLifecycleTest, ADismissalPutsThePresentingScreenBackWhereItLay)
{
    auto a = make<TraceBoard>("A");
    auto stack = make<BoardStack>("root", a);
    window->setRootViewController(stack);
    auto button = make<Button>(Rect{215, 30, 30, 28});
    window->addSubview(button);
    // Both kinds of move must leave the button frontmost again.
    for (bool animated : {true, false}) {
        a->present(make<TraceBoard>("M"), animated);
        advance(ViewController::kPresentDuration);
        EXPECT_NE(Window::hitTestScreen({230, 44}), button.get()) << "covered while the screen is up";
        a->dismiss(animated);
        advance(ViewController::kPresentDuration);
        EXPECT_EQ(Window::hitTestScreen({230, 44}), button.get());
        // The button is the window's last subview again, so it is drawn and hit in front.
        EXPECT_EQ(window->subviews().back().get(), button.get());
    }
}

// Going back and closing a covering screen move the leaving screen off over the move's time:
// a picture soon after already shows the screen coming back where the leaving one stood.
TEST_F(ScreenLifecycleTest, TheLeavingScreenMovesOffAsItLeaves)
{
    struct Case {
        const char* how;
        bool dismissal;
        double duration;
        // A point the returning screen shows first when the leaving screen moves off.
        Point uncovered;   // where the returning screen shows first
    };
    const Case cases[] = {
        {"back", false, BoardStack::kPushDuration, {20, 300}},
        {"dismissal", true, ViewController::kPresentDuration, {160, 80}},
    };
    const Color leavingColor = Color::rgb(200, 30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto a = make<TraceBoard>("A");
        auto stack = make<BoardStack>("root", a);
        window->setRootViewController(stack);
        a->view()->setBackgroundColor(Color::white());
        auto b = make<TraceBoard>("B");
        if (c.dismissal)
            a->present(b, true);
        else
            stack->push(b, true);
        b->view()->setBackgroundColor(leavingColor);
        advance(c.duration);
        // Once the move has ended, B covers this point.
        EXPECT_EQ(Snapshot::ofWindow(*window).pixelAt(c.uncovered), leavingColor);

        if (c.dismissal)
            b->dismiss(true);
        else
            stack->pop(true);
        // A tenth of a second into the leaving move, the uncovered point shows A and the bottom
        // corner still shows B.
        advance(0.1);
        Snapshot soon = Snapshot::ofWindow(*window);
        EXPECT_EQ(soon.pixelAt(c.uncovered), Color::white()) << "the returning screen shows where the leaving one was";
        EXPECT_EQ(soon.pixelAt({300, 540}), leavingColor) << "the leaving screen is still on its way out";
        advance(c.duration);
        EXPECT_EQ(Snapshot::ofWindow(*window).pixelAt({300, 540}), Color::white());
        // Once the move ends, the leaving view has been taken out of the view tree.
        EXPECT_EQ(b->view()->superview(), nullptr);
    }
}

// A host that shows the router's tabs, as the main screen does.
class TabHostBoard : public TraceBoard {
public:
    TabHostBoard() : TraceBoard("H") {}
};

TEST_F(ScreenLifecycleTest, TabRouterShowsOneTabAndForwardsAppearance)
{
    auto host = make<TabHostBoard>();
    TabRouter& router = TabRouter::shared();
    router.registerInstance("signal.MainBoard.TAB_0", make<TraceBoard>("T0"));
    // TAB_1's factory runs only when that tab is first opened, as the T1:C at the switch below
    // shows; TAB_0 is registered ready-made.
    router.registerClass("signal.MainBoard.TAB_1", "TraceBoard", [] { return make<TraceBoard>("T1"); });
    host->view()->addSubview(router.sharedView());
    router.open("signal.MainBoard.TAB_0", true);
    // Host and tab are built and loaded but get no appear events while off any window.
    EXPECT_EQ(take(), "H:C H:L H:LD T0:C T0:L T0:LD");

    auto stack = make<BoardStack>("root", host);
    window->setRootViewController(stack);
    // Appearance interleaves host and tab: both will-appears, then both did-appears.
    EXPECT_EQ(take(), "H:WA T0:WA H:DA T0:DA");
    EXPECT_EQ(host->navigationController(), stack.get());
    EXPECT_EQ(router.current()->navigationController(), stack.get());

    router.open("signal.MainBoard.TAB_1", true);
    EXPECT_EQ(take(), "T1:C T1:L T1:LD T0:WD T1:WA");
    advance(TabRouter::kSwitchDuration);
    EXPECT_EQ(take(), "T0:DD T1:DA");

    // An unregistered name returns false and leaves the current tab and the trace unchanged.
    EXPECT_FALSE(router.open("signal.MainBoard.TAB_2", true));
    EXPECT_EQ(router.currentName(), "signal.MainBoard.TAB_1");
    EXPECT_EQ(take(), "");

    // The class registered again keeps its screen.
    ViewController* t1 = router.current();
    router.registerClass("signal.MainBoard.TAB_1", "TraceBoard", [] { return make<TraceBoard>("other"); });
    // Registering the class again returns the screen already built and does not run the new
    // factory.
    EXPECT_EQ(router.screenFor("signal.MainBoard.TAB_1"), t1);

    // A screen pushed over the host takes the tab off screen too.
    stack->push(make<TraceBoard>("P"), false);
    // An unanimated push covers both the host and its current tab, and each gets its disappear
    // events.
    EXPECT_EQ(take(), "P:C P:L P:LD H:WD T1:WD P:WA H:DD T1:DD P:DA");
}

TEST_F(ScreenLifecycleTest, BarShowsTheTabScreensButtonsWhenTheHostHasNone)
{
    auto host = make<TabHostBoard>();
    auto tab = make<TraceBoard>("T0");
    TabRouter::shared().registerInstance("signal.MainBoard.TAB_0", tab);
    host->view()->addSubview(TabRouter::shared().sharedView());
    TabRouter::shared().open("signal.MainBoard.TAB_0", false);
    auto stack = make<BoardStack>("root", host);
    window->setRootViewController(stack);
    tab->setTitle("课表");
    tab->showBarButton(BarSide::Right, BarButton::image("navi_list1"));
    take();
    EXPECT_EQ(stack->naviBar()->title(), "课表");
    ASSERT_NE(stack->naviBar()->rightButton(), nullptr);
    UserInput::tap(*stack->naviBar()->rightButton());
    // The host shows no bar buttons, so the tab's right button is shown and its tap goes to the
    // tab's NaviBar handler.
    EXPECT_EQ(take(), "T0:RIGHT_TOUCHED");
}

// The bar changes with the content on a tab switch, not once the switch has ended.
TEST_F(ScreenLifecycleTest, TheBarFollowsTheTabAtOnceOnASwitch)
{
    auto host = make<TabHostBoard>();
    auto first = make<TraceBoard>("T0");
    auto second = make<TraceBoard>("T1");
    TabRouter::shared().registerInstance("signal.MainBoard.TAB_0", first);
    TabRouter::shared().registerInstance("signal.MainBoard.TAB_1", second);
    host->view()->addSubview(TabRouter::shared().sharedView());
    TabRouter::shared().open("signal.MainBoard.TAB_0", false);
    auto stack = make<BoardStack>("root", host);
    window->setRootViewController(stack);
    first->setTitle("课表");
    second->setTitle("消息");
    second->showBarButton(BarSide::Right, BarButton::image("navi_list1"));
    EXPECT_EQ(stack->naviBar()->title(), "课表");
    EXPECT_EQ(stack->naviBar()->rightButton(), nullptr);

    TabRouter::shared().open("signal.MainBoard.TAB_1", true);
    EXPECT_EQ(stack->naviBar()->title(), "消息");
    // The bar shows the new tab's title and button as soon as the switch starts.
    EXPECT_NE(stack->naviBar()->rightButton(), nullptr);
    advance(TabRouter::kSwitchDuration);
    EXPECT_EQ(stack->naviBar()->title(), "消息");
}

TEST_F(ScreenLifecycleTest, DestroyedScreenStopsObserving)
{
    auto a = make<TraceBoard>("A");
    int heard = 0;
    a->observe("badge", [&](const Notice&) { ++heard; });
    NoticeCenter::shared().post("badge");
    a.reset();
    NoticeCenter::shared().post("badge");
    // After the board is destroyed, the second post no longer reaches its closure, so the count
    // stays at 1.
    EXPECT_EQ(heard, 1);
}

}  // namespace
