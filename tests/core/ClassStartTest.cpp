/*
 * Drives the whole app through AppHarness to start a class from the main tab bar's centre button.
 * Pressing shows a loading tip and sends a socket-info request. The reply then decides between an
 * alert, a silently removed tip, or a switch to the in-class screen after kConnectWait. That
 * switch sends a FLAG 0 message to the classroom peer and, when a gateway and a phone address are
 * known, a cast datagram. Leaving class sends FLAG 99, closes the classroom connection a second
 * later and sends a stop datagram. The fixture signs in and starts the app before each test and
 * clears any SignalBus observer afterwards.
 */
#include "support/AppHarness.h"

#include "CastRequest.h"
#include "ClassroomPeer.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "core/shell/AppDelegate.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/DataUtils.h"
#include "core/IPDetector.h"
#include "core/shell/MainBoard.h"
#include "core/SingalLetonButton.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "core/UdpSocketAirPlay.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/SignalBus.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/Window.h"

#include <future>

using namespace platform;
using schoolsim::CastRequest;

namespace {

class ClassStartTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        // Signing in comes before starting the app, so each test begins signed in.
        signIn();
        startApp();
    }
    void TearDown() override
    {
        // Observers installed by tests capture locals by reference, so none may remain after its
        // test ends.
        SignalBus::setObserver(nullptr);
        AppHarness::TearDown();
    }

    AppTabbar_iPhone& mainBar() const { return *MainBoard::sharedInstance()->tabbar(); }
    SingalLetonButton& castButton() const { return *app().btn(); }
    // Null if the window's root controller is not a BoardStack; the tests dereference it directly.
    BoardStack* root() const { return dynamic_cast<BoardStack*>(window()->rootViewController()); }
    static bool inClass() { return DataUtils::sharedInstance()->isListen(); }

    // The kinds of the datagrams the gateway received, as "cast stop ...".
    std::string datagramKinds()
    {
        // Joins the kinds with single spaces, for example "cast:<phone address> stop" after a cast
        // and a release.
        std::string kinds;
        for (const auto& datagram : gateway().datagrams()) {
            CastRequest request = CastRequest::recognise(datagram.bytes);
            if (!kinds.empty()) kinds += " ";
            kinds += request.kind == CastRequest::Kind::Cast   ? "cast:" + request.phoneAddress
                     : request.kind == CastRequest::Kind::Stop ? "stop"
                                                               : "unknown";
        }
        return kinds;
    }
    bool waitForDatagrams(size_t count)
    {
        // Pumps the run loop until at least count datagrams have arrived, or until pumpUntil gives
        // up.
        return pumpUntil([&] { return gateway().datagramCount() >= count; });
    }
    bool classroomGot(const std::string& part)
    {
        // True once any classroom message contains part anywhere in its bytes, for example
        // "\"FLAG\":\"0\"".
        return pumpUntil([&] {
            for (const auto& message : classroom().messages())
                if (message.bytes.find(part) != std::string::npos) return true;
            return false;
        });
    }
    void pressCentre()
    {
        // The tip must show at the tap itself, before any reply is handled.
        tap(*mainBar().centreButton());
        EXPECT_EQ(tipText(), "正在加载...");
    }
};

TEST_F(ClassStartTest, NoLessonUnderWayShowsTheAlertAndStaysOut)
{
    // STATUS 0 with courseSchedId "0" is the no-lesson reply, which must raise a one-button alert
    // and remove the tip.
    reply(kSocketInfo, Value::dict({{"STATUS", 0}, {"result", Value::dict({{"courseSchedId", "0"}})}}));
    pressCentre();
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "您现在不在上课时间");
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
    EXPECT_EQ(tipText(), "");
    EXPECT_FALSE(inClass());
    EXPECT_EQ(root()->firstViewController(), MainBoard::sharedInstance().get());

    // The request carries the user id as its only field and the session in a header.
    const auto request = requestsTo(kSocketInfo).front();
    EXPECT_EQ(request.fieldNames(), std::vector<std::string>{"id"});
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.header("sessionId"), kSessionId);
}

TEST_F(ClassStartTest, ATransportFailureOrAnotherStatusOnlyRemovesTheTip)
{
    // Both paths must behave alike: the tip goes and nothing else changes.
    for (bool transport : {true, false}) {
        SCOPED_TRACE(transport ? "transport failure" : "status 1");
        size_t before = requestsTo(kSocketInfo).size();
        if (transport)
            dropConnection(kSocketInfo);
        else
            reply(kSocketInfo, Value::dict({{"STATUS", 1}, {"ERRMSG", "不行"}, {"result", lesson()}}));
        pressCentre();
        // Waiting for the new request first makes sure the tip that empties is the one from this
        // press.
        ASSERT_TRUE(waitForRequestsTo(kSocketInfo, before + 1));
        ASSERT_TRUE(pumpUntil([&] { return tipText().empty(); }));
        // Gives a late alert or screen switch time to appear before the checks below.
        pumpFor(100);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_FALSE(inClass());
        EXPECT_EQ(root()->firstViewController(), MainBoard::sharedInstance().get());
    }
}

TEST_F(ClassStartTest, ALessonSwitchesToClassAfterOneSecondAndCastsOnce)
{
    RunLoop::TimePoint before = RunLoop::main().now();
    ASSERT_TRUE(enterClass(lesson(12)));
    // The switch takes at least kConnectWait seconds on the run-loop clock.
    EXPECT_GE(RunLoop::main().now() - before, seconds(AppTabbar_iPhone::kConnectWait));
    EXPECT_EQ(root()->name(), "root");
    EXPECT_EQ(root()->firstViewController(), ListenMainBoard::sharedInstance().get());
    // The cast button must stay the window's topmost subview after the screen switch.
    EXPECT_EQ(window()->subviews().back().get(), &castButton());
    // Selected once the request has gone out, when the phone's address is known.
    EXPECT_TRUE(pumpUntil([&] { return castButton().isSelected(); }));

    ASSERT_TRUE(classroomGot("\"FLAG\":\"0\""));
    ASSERT_TRUE(waitForDatagrams(1));
    // Waits a little longer so that a second cast, if one were sent, would show up in the check
    // below.
    pumpFor(100);
    EXPECT_EQ(datagramKinds(), std::string("cast:") + kPhoneAddress);
    EXPECT_EQ(gateway().datagrams().front().host, "127.0.0.1");
}

TEST_F(ClassStartTest, ALessonWithoutGatewayStartsClassButCastsNothing)
{
    // With the second argument empty, the lesson still starts class, but no datagram goes out
    // within 150 ms and the button stays unselected.
    ASSERT_TRUE(enterClass(lesson(12, "")));
    EXPECT_EQ(root()->firstViewController(), ListenMainBoard::sharedInstance().get());
    EXPECT_FALSE(castButton().isSelected());
    pumpFor(150);
    EXPECT_EQ(gateway().datagramCount(), 0u);
}

TEST_F(ClassStartTest, EachClassStartGivesTheInClassScreenItsViewsOnce)
{
    int created = 0;
    // Counts view creation only for ListenMainBoard. Two starts must give 1 and then 2, so views
    // are made once per start, not once per run.
    SignalBus::setObserver([&](const UISignal& signal) {
        if (signal.is(ScreenBoard::CREATE_VIEWS()) && signal.source() &&
            signal.source()->className() == "ListenMainBoard")
            ++created;
    });
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "the first class start of the run" : "a later one");
        ASSERT_TRUE(enterClass(lesson(12)));
        EXPECT_EQ(created, start);
        // Leaving class and advancing one second lets its delayed step finish before the next
        // start.
        tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
        advance(1.0);
    }
}

TEST_F(ClassStartTest, WithoutAnAddressForThePhoneClassStartsButTheCastFails)
{
    // Every reply takes down whatever tip shows, so the address is looked up only once the
    // in-class screen's first replies are in: the failure must then show and stay.
    std::promise<void> lookUp;
    // A shared_future, unlike a future, can be copied, which the copied lambda needs. The reader
    // blocks until set_value.
    std::shared_future<void> lookedUp = lookUp.get_future().share();
    IPDetector::setInterfaceListReader([lookedUp] {
        lookedUp.wait();
        // An empty interface list leaves the phone with no address to send.
        return std::optional(std::vector<InterfaceAddress>{});
    });
    ASSERT_TRUE(enterClass(lesson(12)));
    // Each reply removes whatever tip is showing, so the failure is released only after replies
    // are handled, leaving its tip up.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    lookUp.set_value();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "未能成功发送认证信息!"; }));
    EXPECT_FALSE(castButton().isSelected());
    // A release sent now arrives after anything sent before it.
    UdpSocketAirPlay::sharedInstance().stopScreen();
    ASSERT_TRUE(waitForDatagrams(1));
    EXPECT_EQ(datagramKinds(), "stop");
}

TEST_F(ClassStartTest, LeavingClassRunsItsStepsInOrder)
{
    ASSERT_TRUE(enterClass(lesson(12)));
    ASSERT_TRUE(waitForDatagrams(1));
    ASSERT_TRUE(classroomGot("\"FLAG\":\"0\""));

    // What the later steps had done when the main screen got its views again.
    std::string seenAtCreate;
    SignalBus::setObserver([&](const UISignal& signal) {
        if (signal.is(ScreenBoard::CREATE_VIEWS()) && signal.source() == MainBoard::sharedInstance().get())
            seenAtCreate = std::string(inClass() ? "in class" : "out") + (castButton().isSelected() ? ", selected" : "");
    });
    tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
    // Removed straight after the tap because the observer captures a local.
    SignalBus::setObserver(nullptr);

    // The main screen gets its views while class and selection are still on, so clearing them
    // comes afterwards.
    EXPECT_EQ(seenAtCreate, "in class, selected");
    EXPECT_EQ(root()->name(), "root");
    EXPECT_EQ(root()->firstViewController(), MainBoard::sharedInstance().get());
    EXPECT_EQ(TabRouter::shared().view()->superview(), MainBoard::sharedInstance()->view());
    EXPECT_EQ(mainBar().superview(), MainBoard::sharedInstance()->view());
    EXPECT_FALSE(inClass());
    EXPECT_FALSE(castButton().isSelected());
    EXPECT_EQ(window()->subviews().back().get(), &castButton());

    ASSERT_TRUE(classroomGot("\"FLAG\":\"99\""));
    // The connection is still open right after leaving and closes only once a second has passed.
    EXPECT_EQ(classroom().closedCount(), 0);
    advance(1.0);
    EXPECT_TRUE(pumpUntil([&] { return classroom().closedCount() == 1; }));
    ASSERT_TRUE(waitForDatagrams(2));
    EXPECT_EQ(datagramKinds(), std::string("cast:") + kPhoneAddress + " stop");
}

TEST_F(ClassStartTest, LeavingSendsTheStopAlsoWhenTheButtonWasNotSelected)
{
    ASSERT_TRUE(enterClass(lesson(12)));
    ASSERT_TRUE(waitForDatagrams(1));
    // The stop must not depend on the button's state.
    castButton().setSelected(false);   // as if the teacher had released the phone
    tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
    ASSERT_TRUE(waitForDatagrams(2));
    EXPECT_EQ(datagramKinds(), std::string("cast:") + kPhoneAddress + " stop");
    EXPECT_FALSE(castButton().isSelected());
}

TEST_F(ClassStartTest, BackFromClassTheMainScreenShowsTheTabChosenBefore)
{
    // Tab 3 is chosen and allowed to finish switching before class starts, so the return can be
    // checked against it.
    tap(*mainBar().element("#btn_tab3"));
    advance(TabRouter::kSwitchDuration);
    ASSERT_TRUE(enterClass(lesson(12)));
    tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
    advance(TabRouter::kSwitchDuration);
    EXPECT_FALSE(mainBar().element("#img_tab3")->isHidden());
    EXPECT_TRUE(mainBar().element("#img_tab0")->isHidden());
    EXPECT_EQ(TabRouter::shared().current()->className(), "PublicBoard");
    EXPECT_EQ(MainBoard::sharedInstance()->selIndexPage(), 3);
}

}  // namespace
