/*
 * Exercises how a UI signal, sent from a view or by a tap, finds its handler on the sending view,
 * a view above it or the screen that owns them. Each class registers handlers in a static
 * ClassInfo under a key: its own class name, a template element key such as "Tabbar_btn_tab1", or
 * a sender's class name. SetUp builds window, board view, row, then a plain view inside the row,
 * and clears a shared log. Each test sends or taps, then compares the log, whose entries show
 * which handlers ran and in what order.
 */
#include "UiTestSupport.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalBus.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

// Every handler appends a tagged entry ending in ";". An empty log therefore means no handler ran,
// and two entries mean two deliveries.
std::string gRoutedSignals;

// A base screen declaring signals that its subclasses inherit with its handler.
class TestBaseBoard : public ViewController {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    static std::string LISTEN_OFF() { return signalName("TestBaseBoard", "LISTEN_OFF"); }
    void handleUISignal_TestBaseBoard(UISignal& s) { gRoutedSignals += "base:" + s.shortName() + ";"; }
};

const ClassInfo& TestBaseBoard::classInfo()
{
    // The function-local static is built once, on first call. Its parent link to ViewController's
    // info forms the class chain that routing walks. The key "TestBaseBoard" catches signals
    // declared by that class, and that reaches a HostBoard too, since HostBoard chains to this
    // info.
    static const ClassInfo info("TestBaseBoard", &ViewController::classInfo(),
                                {handler("TestBaseBoard", &TestBaseBoard::handleUISignal_TestBaseBoard)});
    return info;
}

class HostBoard : public TestBaseBoard {
public:
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    static std::string COMMENT() { return signalName("HostBoard", "COMMENT"); }
    void handleUISignal_HostBoard(UISignal& s) { gRoutedSignals += "host:" + s.shortName() + ":" + s.object().toText() + ";"; }
    void handleUISignal_Tabbar_btn_tab1(UISignal&) { gRoutedSignals += "tab1;"; }
    void handleUISignal_TestButton(UISignal& s) { gRoutedSignals += "button:" + s.shortName() + ";"; }
};

const ClassInfo& HostBoard::classInfo()
{
    // The three keys match on different parts of a signal: "HostBoard" on its declaring class,
    // "Tabbar_btn_tab1" on a declaring class and short name joined by "_", and "TestButton" on the
    // class name of the view that sent it.
    static const ClassInfo info("HostBoard", &TestBaseBoard::classInfo(),
                                {
                                    handler("HostBoard", &HostBoard::handleUISignal_HostBoard),
                                    handler("Tabbar_btn_tab1", &HostBoard::handleUISignal_Tabbar_btn_tab1),
                                    handler("TestButton", &HostBoard::handleUISignal_TestButton),
                                });
    return info;
}

// A row that takes its own signal and passes its host's on.
class NoteCell : public View {
public:
    using View::View;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }
    static std::string PHOTO_FULL() { return signalName("NoteCell", "PHOTO_FULL"); }
    void handleUISignal_NoteCell(UISignal& s) { gRoutedSignals += "cell:" + s.shortName() + ";"; }
};

const ClassInfo& NoteCell::classInfo()
{
    // The row registers a handler under its own class name, so it catches signals declared by
    // NoteCell, such as PHOTO_FULL.
    static const ClassInfo info("NoteCell", &View::classInfo(),
                                {handler("NoteCell", &NoteCell::handleUISignal_NoteCell)});
    return info;
}

class BaseTestButton : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        // The class registers under the name "TestButton" with no handlers of its own. That name
        // is what HostBoard's sender-class handler is keyed on.
        static const ClassInfo info("TestButton", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

class FancyButton : public BaseTestButton {
public:
    using BaseTestButton::BaseTestButton;
    static const ClassInfo& classInfo()
    {
        // The chain runs FancyButton, then TestButton, then View. A FancyButton sender is
        // therefore matched through its parent's registered name.
        static const ClassInfo info("FancyButton", &BaseTestButton::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

class SignalRoutingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        gRoutedSignals.clear();
        board = make<HostBoard>();
        board->view()->setFrame(window->bounds());
        // The board's view is put into the window so that taps, which hit-test from the window,
        // reach views inside it.
        window->addSubview(board->view()->sharedView());
        // The row spans y 100 to 180 in the board's view, so a tap at y 120 lands inside it.
        cell = std::make_shared<NoteCell>(Rect{0, 100, 320, 80});
        board->view()->addSubview(cell);
        inCell = std::make_shared<View>(Rect{0, 0, 10, 10});
        cell->addSubview(inCell);
    }

    std::shared_ptr<HostBoard> board;
    std::shared_ptr<NoteCell> cell;
    std::shared_ptr<View> inCell;   // a plain view inside the row
};

TEST_F(SignalRoutingTest, CellSendsItsHostsSignalAndTakesItsOwn)
{
    auto comment = std::make_shared<View>(Rect{10, 10, 60, 20});
    comment->setTapSignal(HostBoard::COMMENT(), "note-7");
    auto photo = std::make_shared<View>(Rect{100, 10, 50, 50});
    photo->setTapSignal(NoteCell::PHOTO_FULL(), 3);
    cell->addSubview(comment);
    cell->addSubview(photo);

    // The first tap (20,120) falls in the comment view at row x 10–70, y 10–30. The second
    // (120,120) falls in the photo at x 100–150. The host logs its object "note-7", but the row's
    // handler does not print the photo's object 3.
    UserInput::tap({20, 120});
    UserInput::tap({120, 120});
    EXPECT_EQ(gRoutedSignals, "host:COMMENT:note-7;cell:PHOTO_FULL;");
}

TEST_F(SignalRoutingTest, SignalDeclaredByBaseClassReachesInheritedHandler)
{
    // The sender is a plain view with no handlers, two levels below the board. Only the board's
    // inherited base handler logs.
    inCell->sendUISignal(TestBaseBoard::LISTEN_OFF());
    EXPECT_EQ(gRoutedSignals, "base:LISTEN_OFF;");
}

TEST_F(SignalRoutingTest, TemplateElementHandlerComesBeforeClassHandler)
{
    // The log holds only the element handler's entry. No class-level entry appears alongside it.
    inCell->sendUISignal(signalName("Tabbar", "btn_tab1"));
    EXPECT_EQ(gRoutedSignals, "tab1;");
}

TEST_F(SignalRoutingTest, ReceiverTakesSignalsFromSendersOfItsOwnClass)
{
    // On each receiver the sender's class counts: a row sending another class's signal
    // itself hears it in its own handler before anything above it.
    cell->sendUISignal(HostBoard::COMMENT());
    // There is no host entry, so once the row handled the signal it went no further up.
    EXPECT_EQ(gRoutedSignals, "cell:COMMENT;");
}

TEST_F(SignalRoutingTest, SenderClassChainIsTriedAfterDeclaringClass)
{
    auto button = std::make_shared<FancyButton>(Rect{0, 0, 10, 10});
    cell->addSubview(button);
    // No class has a handler keyed "Nobody". The host is reached only through the sender's chain,
    // at its parent's name "TestButton".
    button->sendUISignal(signalName("Nobody", "PRESSED"));
    EXPECT_EQ(gRoutedSignals, "button:PRESSED;");
}

TEST_F(SignalRoutingTest, UnhandledSignalStopsAtOwningScreen)
{
    // The window above the screen never sees it, and nothing breaks.
    UISignal signal(signalName("Nobody", "X"), inCell.get());
    // send reports false when no handler took the signal.
    EXPECT_FALSE(SignalBus::send(signal));
    EXPECT_FALSE(signal.isHandled());
    EXPECT_EQ(gRoutedSignals, "");
}

TEST_F(SignalRoutingTest, HandlerMayRemoveTheSender)
{
    // The menu's cover removes itself on its own tap signal; routing holds it meanwhile.
    auto cover = std::make_shared<View>(Rect{0, 0, 320, 568});
    cover->setTapSignal(HostBoard::COMMENT(), "cover");
    board->view()->addSubview(cover);
    // After reset, the board's view holds the only owning reference. The weak pointer lets the
    // observer reach the cover without keeping it alive.
    std::weak_ptr<View> weak = cover;
    cover.reset();
    // The observer runs when a signal is sent and takes the cover out of the hierarchy. The log
    // must still show the host's entry for it.
    SignalBus::setObserver([&](const UISignal&) {
        if (auto v = weak.lock()) v->removeFromSuperview();
    });
    // The cover spans the whole screen and was added last, so the tap at (5,5) hits it rather than
    // the row.
    UserInput::tap({5, 5});
    // The observer is cleared because it captures the local weak pointer by reference, and that
    // pointer goes away when this test returns.
    SignalBus::setObserver(nullptr);
    EXPECT_EQ(gRoutedSignals, "host:COMMENT:cover;");
    // The cover was destroyed after its signal was routed.
    EXPECT_TRUE(weak.expired());
}

// A button a screen puts on its stack's navigation bar sends the screen's signal to the screen
// shown, not to the stack.
TEST_F(SignalRoutingTest, AControlOnTheNavigationBarSpeaksForTheShownScreen)
{
    // The stack is made with the board as its screen. The board's handlers must still catch
    // signals from controls on the stack's bar.
    auto stack = make<BoardStack>("notes", board);
    stack->view()->setFrame(window->bounds());
    window->addSubview(stack->view()->sharedView());
    NaviBar* bar = stack->naviBar();
    ASSERT_NE(bar, nullptr);
    auto done = std::make_shared<View>(Rect{270, 0, 50, 44});
    bar->addSubview(done);
    // The value 7 is carried as the signal's object and shows in the host's entry.
    done->sendUISignal(HostBoard::COMMENT(), Value(7));
    EXPECT_EQ(gRoutedSignals, "host:COMMENT:7;");
}

TEST(SignalName, Format)
{
    // Names take the form "signal.<class>.<short>". A UISignal splits such a name back into
    // declaring class and short name.
    EXPECT_EQ(signalName("BaseBoard", "LISTEN_OFF"), "signal.BaseBoard.LISTEN_OFF");
    UISignal s("signal.MainBoard.TAB_0", nullptr);
    EXPECT_EQ(s.declaringClass(), "MainBoard");
    EXPECT_EQ(s.shortName(), "TAB_0");
}

}  // namespace
