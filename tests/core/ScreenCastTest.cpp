#include "core/ScreenCastHarness.h"

#include "CastRequest.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "campus/ChooseFloorBoard.h"
#include "campus/ChooseViewController.h"
#include "campus/chooseBtn.h"
#include "campus/chooseBuildingAndFloor.h"
#include "core/shell/AppDelegate.h"
#include "SimScript.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/BaseBoard.h"
#include "core/IPDetector.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/SingalLetonButton.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "core/UdpSocketAirPlay.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "public/SettingBoard.h"

#include <algorithm>

using namespace platform;
using schoolsim::CastRequest;
using schoolsim::SimReply;
using schoolsim::SimScript;
using namespace cast_test;

namespace {

class ScreenCastTest : public ScreenCastHarness {};

// ---- the reply to a press, as one table ----

struct PressCase {
    const char* name;
    bool castFirst;      // the button is selected by an earlier cast
    const char* reply;   // "drop", "status1", "noLesson", "lesson", "lessonNoGateway"
    // The press's own "已发送" stays up where the answer shows nothing else.
    const char* tip;
    bool selectedAfter;
    const char* datagramsAfter;
    bool chooser;
};

class PressTest : public ScreenCastTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, ReplyDecidesWhatThePressDoes)
{
    const PressCase& c = GetParam();
    signIn();
    startApp();
    ASSERT_NE(castButton(), nullptr);
    if (c.castFirst) {
        press(lessonReply());
        ASSERT_TRUE(castButton()->isSelected());
        advance(1);
    }
    std::string kind = c.reply;
    Value body = kind == "drop"              ? Value()
                 : kind == "status1"         ? Value::dict({{"STATUS", 1}, {"result", lesson(12)}})
                 : kind == "noLesson"        ? noLesson()
                 : kind == "lesson"          ? lessonReply()
                 : /* lessonNoGateway */ lessonReply("");
    press(body);
    EXPECT_EQ(tipText(), c.tip);
    EXPECT_EQ(castButton()->isSelected(), c.selectedAfter);
    EXPECT_EQ(datagramKindsOnceCome(c.datagramsAfter), c.datagramsAfter);
    EXPECT_EQ(chooserOpen(), c.chooser);
    // The answers are the cast's alone: the timetable, which the button reports to here, shows
    // no alert of its own for them.
    EXPECT_EQ(shownAlert(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenCast, PressTest,
    ::testing::Values(PressCase{"TransportFailure", false, "drop", AppHarness::kCastFailed, false, "", false},
                      PressCase{"OtherStatus", false, "status1", kSent, false, "", false},
                      PressCase{"SelectedNoLesson", true, "noLesson", kReleaseDone, false, "cast stop", false},
                      PressCase{"SelectedLesson", true, "lesson", kReleaseDone, false, "cast stop", false},
                      PressCase{"SelectedFailure", true, "drop", AppHarness::kCastFailed, true, "cast", false},
                      PressCase{"LessonUnderWay", false, "lesson", kCastDone, true, "cast", false},
                      PressCase{"LessonWithoutGateway", false, "lessonNoGateway", AppHarness::kCastFailed, false, "", false},
                      PressCase{"NoLesson", false, "noLesson", kSent, false, "", true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// ---- the classroom chooser ----

TEST_F(ScreenCastTest, TheChooserLiesOverACoverOnTheWindow)
{
    signIn();
    startApp();
    openChooser();
    View* cover = app().coverView();
    // The whole window, tab bar included.
    EXPECT_EQ(cover->screenFrame(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(cover->backgroundColor(), Color::rgb(193, 193, 193));
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.7);
    View* chooser = app().chooseView()->view();
    EXPECT_EQ(chooser->frame(), (Rect{30, 100, 260, 320}));
    EXPECT_EQ(chooser->backgroundColor(), Color::white());
    EXPECT_DOUBLE_EQ(chooser->cornerRadius(), 10);
    EXPECT_TRUE(chooser->clipsToBounds());
    EXPECT_EQ(window()->subviews().back().get(), chooser);
}

struct GatewayCase {
    const char* name;
    const char* reply;   // "ok", "empty", "status1", "drop"
    const char* tip;     // "" for none
    bool selectedAfter;
    const char* datagramsAfter;
};

class GatewayTest : public ScreenCastTest, public ::testing::WithParamInterface<GatewayCase> {};

TEST_P(GatewayTest, ConfirmingAClassroomAsksForItsGateway)
{
    const GatewayCase& c = GetParam();
    signIn();
    startApp();
    openChooser();
    advance(1);   // the press's tip is gone
    std::string kind = c.reply;
    if (kind == "drop")
        dropConnection(kGateway);
    else
        reply(kGateway, kind == "status1" ? Value::dict({{"STATUS", 1}})
                                          : Value::dict({{"STATUS", 0},
                                                         {"result", Value::dict({{"deviceIp", kind == "ok" ? "127.0.0.1" : ""}})}}));
    confirmClassroom("301");
    EXPECT_FALSE(chooserOpen());
    ASSERT_TRUE(waitForRequestsTo(kGateway, 1));
    settle();

    const auto request = requestsTo(kGateway).front();
    EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"id", "roomId"}));
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.field("roomId"), "301");
    EXPECT_EQ(request.header("sessionId"), kSessionId);
    EXPECT_EQ(tipText(), c.tip);
    EXPECT_EQ(castButton()->isSelected(), c.selectedAfter);
    EXPECT_EQ(datagramKindsOnceCome(c.datagramsAfter), c.datagramsAfter);
    EXPECT_EQ(shownAlert(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ScreenCast, GatewayTest,
                         ::testing::Values(GatewayCase{"RoomGateway", "ok", kCastDone, true, "cast"},
                                           GatewayCase{"EmptyGateway", "empty", AppHarness::kCastFailed, false, ""},
                                           GatewayCase{"OtherStatus", "status1", "", false, ""},
                                           GatewayCase{"TransportFailure", "drop", AppHarness::kCastFailed, false, ""}),
                         [](const ::testing::TestParamInfo<GatewayCase>& info) { return std::string(info.param.name); });

// A touch on the tab bar under an open chooser reaches the cover: it closes the chooser and
// leaves the tab as it was.
TEST_F(ScreenCastTest, TheTabBarUnderAnOpenChooserTakesNoTouch)
{
    signIn();
    startApp();
    ViewController* tab = TabRouter::shared().current();
    // The fourth of the five tabs, "公众号".
    View* tabbar = MainBoard::sharedInstance()->tabbar();
    Rect bar = tabbar->screenFrame();
    const Point onTheTab{bar.x + bar.width * 3.5 / 5, 540};
    View* beneath = Window::hitTestScreen(onTheTab);
    while (beneath && beneath != tabbar) beneath = beneath->superview();
    ASSERT_EQ(beneath, tabbar);
    openChooser();
    advance(1);
    View* hit = Window::hitTestScreen(onTheTab);
    EXPECT_EQ(hit, app().coverView());
    tap(onTheTab);
    EXPECT_FALSE(chooserOpen());
    advance(1);
    EXPECT_EQ(TabRouter::shared().current(), tab);
}

TEST_F(ScreenCastTest, ConfirmingWithoutAClassroomAsksForOne)
{
    signIn();
    startApp();
    openChooser();
    tapText("完成");
    EXPECT_EQ(tipText(), "请选择教室");
    EXPECT_TRUE(chooserOpen());
    pumpFor(100);
    EXPECT_TRUE(requestsTo(kGateway).empty());
}

TEST_F(ScreenCastTest, ATapOnTheCoverDismissesTheChooserAndAPressOpensAFreshOne)
{
    signIn();
    startApp();
    openChooser();
    std::weak_ptr<Responder> firstChooser = app().chooseView()->weak_from_this();
    advance(1);
    tapAt(10, 500);
    EXPECT_FALSE(chooserOpen());
    EXPECT_EQ(app().coverView(), nullptr);
    EXPECT_EQ(app().chooseView(), nullptr);
    advance(0);
    EXPECT_TRUE(firstChooser.expired());
    EXPECT_FALSE(castButton()->isSelected());

    openChooser();
    EXPECT_NE(app().chooseView(), firstChooser.lock().get());
    pumpFor(100);
    EXPECT_TRUE(requestsTo(kGateway).empty());
}

TEST_F(ScreenCastTest, EscapeDismissesTheChooserAsATapOnTheCoverDoes)
{
    signIn();
    startApp();
    openChooser();
    advance(1);
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(chooserOpen());
    EXPECT_EQ(app().coverView(), nullptr);
    EXPECT_EQ(app().chooseView(), nullptr);
    EXPECT_FALSE(castButton()->isSelected());
    pumpFor(100);
    EXPECT_TRUE(requestsTo(kGateway).empty());
}

// Escape closes the frontmost layer only: an open list first, keeping the choice made, then
// the chooser.
TEST_F(ScreenCastTest, EscapeClosesTheOpenListBeforeTheChooser)
{
    signIn();
    startApp();
    openChooser();
    advance(1);
    chooseBuildingAndFloor* chooser = app().chooseView();
    ASSERT_NE(chooser, nullptr);
    const char* path = "app/course/get_building_list.action";
    auto openLevel = [&](int level) {
        const size_t before = requestsTo(path).size();
        const Value row = Value::dict({{"id", std::to_string(level + 1)}, {"name", "第" + std::to_string(level + 1) + "项"}});
        reply(path, Value::dict({{"STATUS", 0}, {"result", Value::array({row})}}));
        tap(*chooser->fieldButton(level));
        ASSERT_TRUE(waitForRequestsTo(path, before + 1));
    };
    openLevel(0);
    BaseBoard* buildings = chooser->chooseController();
    ASSERT_TRUE(pumpUntil([&] {
        Window::layoutAll();
        return buildings->myTableView->cellForRow({0, 0}) != nullptr;
    }));
    tap(*buildings->myTableView->cellForRow({0, 0}));
    ASSERT_EQ(chooser->field(0)->text(), "第1项");
    openLevel(1);
    View* floors = chooser->chooseFloor()->view();
    ASSERT_NE(floors->superview(), nullptr);

    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_EQ(floors->superview(), nullptr) << "the list went";
    EXPECT_TRUE(chooserOpen()) << "the chooser stays";
    EXPECT_EQ(app().chooseView(), chooser);
    EXPECT_EQ(chooser->field(0)->text(), "第1项") << "with the building chosen";

    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_FALSE(chooserOpen());
    pumpFor(100);
    EXPECT_TRUE(requestsTo(kGateway).empty());
}

// ---- the button itself ----

TEST_F(ScreenCastTest, NoLoginValueNoButtonAndTheFalseOfALogOutIsEnough)
{
    storeSchool();
    startApp();
    rootStack().push(make<SettingBoard>(), false);
    Window::layoutAll();
    EXPECT_EQ(castButton(), nullptr);
    EXPECT_EQ(buttonsInWindow(), 0u);

    LoginStore::setHasLogin(false);
    auto settings = make<SettingBoard>();
    rootStack().push(settings, false);
    Window::layoutAll();
    ASSERT_NE(castButton(), nullptr);
    EXPECT_EQ(castButton(), SingalLetonButton::shareInstance().get());
    EXPECT_EQ(castButton()->target(), settings.get());
    EXPECT_EQ(castButton()->frame(), (Rect{320 - 105, 30, 30, 28}));
    EXPECT_EQ(buttonsInWindow(), 1u);
}

TEST_F(ScreenCastTest, ALaterNavigationBarLookAddsNoButtonAndPressesGoToTheScreenInFront)
{
    signIn();
    startApp();
    BaseBoard* timetable = dynamic_cast<BaseBoard*>(TabRouter::shared().current());
    ASSERT_EQ(castButton()->target(), timetable);
    EXPECT_EQ(timetable->btnAirPlay(), castButton());

    // Another tab: the timetable's main screen is still in front, so it keeps the presses.
    tap(*MainBoard::sharedInstance()->tabbar()->element("#btn_tab3"));
    advance(TabRouter::kSwitchDuration);
    ASSERT_NE(TabRouter::shared().current(), timetable);
    EXPECT_EQ(buttonsInWindow(), 1u);
    EXPECT_EQ(castButton()->target(), timetable);

    // A screen pushed over it answers while it is in front, and the timetable again once it is gone.
    BaseBoard* pushed = pushTestBoard();
    ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在加载"; }));
    EXPECT_EQ(buttonsInWindow(), 1u);
    EXPECT_EQ(window()->subviews().back().get(), castButton());
    EXPECT_EQ(castButton()->target(), pushed);
    press(lessonReply());
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
    rootStack().pop(false);
    EXPECT_EQ(castButton()->target(), timetable);
    advance(1);
    press(noLesson());
    EXPECT_EQ(tipText(), kReleaseDone);
    EXPECT_EQ(datagramKindsOnceCome("cast stop"), "cast stop");
}

TEST_F(ScreenCastTest, WhileItsScreenIsGoneAPressDoesNothingUntilTheNextScreenTakesIt)
{
    signIn();
    LoginStore::setHasLogin(false);
    startApp();
    // The role choice opened the verification, which laid the button; with it gone the
    // button waits for the next screen.
    rootStack().pop(false);
    std::weak_ptr<Responder> first = pushTestBoard()->weak_from_this();
    ASSERT_EQ(castButton()->target(), first.lock().get());
    rootStack().pop(false);
    ASSERT_TRUE(first.expired());
    EXPECT_EQ(castButton()->target(), nullptr);

    tap(*castButton());
    pumpFor(150);
    EXPECT_TRUE(requestsTo(kSocketInfo).empty());

    BaseBoard* second = pushTestBoard();
    EXPECT_EQ(castButton()->target(), second);
    press(lessonReply());
    EXPECT_EQ(tipText(), kCastDone);
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
}

TEST_F(ScreenCastTest, AnOpenChooserAnswersTheScreenThatTakesTheButtonOver)
{
    signIn();
    LoginStore::setHasLogin(false);
    startApp();
    // The role choice opened the verification, which laid the button; with it gone the
    // button waits for the next screen.
    rootStack().pop(false);
    std::weak_ptr<Responder> first = pushTestBoard()->weak_from_this();
    openChooser();
    rootStack().pop(false);
    ASSERT_TRUE(first.expired());

    // Nobody to answer: the cover's tap and the confirmation do nothing.
    tapAt(10, 500);
    EXPECT_TRUE(chooserOpen());
    confirmClassroom("301");
    pumpFor(100);
    EXPECT_TRUE(requestsTo(kGateway).empty());

    BaseBoard* second = pushTestBoard();
    EXPECT_EQ(app().chooseView()->deledate(), second);
    reply(kGateway, Value::dict({{"STATUS", 0}, {"result", Value::dict({{"deviceIp", "127.0.0.1"}})}}));
    confirmClassroom("302");
    ASSERT_TRUE(waitForRequestsTo(kGateway, 1));
    settle();
    EXPECT_EQ(requestsTo(kGateway).front().field("roomId"), "302");
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
    EXPECT_TRUE(castButton()->isSelected());
}

TEST_F(ScreenCastTest, AfterARestartThatFollowsALogOutThePressActsOnTheTimetable)
{
    signIn();
    LoginStore::setHasLogin(false);
    startApp();
    // The role choice opened the verification, which laid the button and stays under the
    // main screen that the sign-in pushes.
    ASSERT_NE(castButton(), nullptr);
    BaseBoard* verification = castButton()->target();
    ASSERT_NE(verification, nullptr);
    LoginStore::setHasLogin(true);
    rootStack().push(MainBoard::sharedInstance(), false);
    Window::layoutAll();
    ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在加载"; }));
    // Every reply's handling dismisses the tip showing: let the main screen's other first
    // requests land before the press's tip is read.
    settle();
    ASSERT_TRUE(rootStack().contains(verification));

    EXPECT_EQ(castButton()->target(), TabRouter::shared().current());
    press(lessonReply());
    EXPECT_EQ(tipText(), kCastDone);
    EXPECT_EQ(datagramKinds(), "cast");
}

TEST_F(ScreenCastTest, ASecondPressBeforeTheAnswerOpensNoSecondChooser)
{
    signIn();
    startApp();
    pressTwiceBeforeTheAnswer(noLesson());
    ASSERT_TRUE(pumpUntil([&] { return chooserOpen(); }));
    EXPECT_EQ(requestsTo(kSocketInfo).size(), 1u);
    EXPECT_EQ(coversInWindow(), 1u);

    // The one chooser works: a tap on its cover takes it away and leaves the button usable.
    advance(1);
    tapAt(10, 500);
    EXPECT_EQ(coversInWindow(), 0u);
    sim().http().clearScripts();
    openChooser();
    EXPECT_EQ(coversInWindow(), 1u);
}

TEST_F(ScreenCastTest, ASecondPressBeforeTheAnswerDoesNotReleaseTheCast)
{
    signIn();
    startApp();
    pressTwiceBeforeTheAnswer(lessonReply());
    ASSERT_TRUE(pumpUntil([&] { return tipText() == kCastDone; }));
    EXPECT_TRUE(castButton()->isSelected());
    EXPECT_EQ(requestsTo(kSocketInfo).size(), 1u);
    EXPECT_EQ(datagramKindsBeforeARelease(), "cast");
}

TEST_F(ScreenCastTest, APressActsAgainOnceTheOneBeforeHasEndedInAnyWay)
{
    signIn();
    startApp();
    for (std::string outcome : {"other status", "transport failure", "screen gone"}) {
        SCOPED_TRACE(outcome);
        const size_t before = requestsTo(kSocketInfo).size();
        if (outcome == "other status") {
            press(Value::dict({{"STATUS", 1}}));
        } else if (outcome == "transport failure") {
            press(Value());
            EXPECT_EQ(tipText(), AppHarness::kCastFailed);
        } else {
            // The screen that sent the request is destroyed before the answer, which never comes.
            std::weak_ptr<Responder> pushed = pushTestBoard()->weak_from_this();
            holdAnswers(kSocketInfo, noLesson());
            tap(*castButton());
            ASSERT_TRUE(waitForRequestsTo(kSocketInfo, before + 1));
            rootStack().pop(false);
            ASSERT_TRUE(pushed.expired());
            // Back in front, the timetable asks for its day under a tip that holds touches.
            ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在加载"; }));
        }
        sim().http().clearScripts();
        advance(1);
        // Sent at once: "已发送" shows and the request arrives.
        press(Value::dict({{"STATUS", 1}}));
        advance(1);
    }
}

TEST_F(ScreenCastTest, WithoutAnAddressForThePhoneNothingIsSentAndThePressFails)
{
    IPDetector::setInterfaceListReader([] { return std::optional(std::vector<InterfaceAddress>{}); });
    signIn();
    startApp();
    reply(kSocketInfo, lessonReply());
    tap(*castButton());
    ASSERT_TRUE(pumpUntil([&] { return tipText() == kCastFailed; }));
    EXPECT_FALSE(castButton()->isSelected());
    EXPECT_EQ(datagramKindsBeforeARelease(), "");
}

TEST_F(ScreenCastTest, APressInClassCastsToTheLessonUnderWayNow)
{
    signIn();
    startApp();
    // Class entered with a gateway nobody listens on, then left.
    ASSERT_TRUE(enterClass(lesson(12, "127.0.0.2")));
    tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
    advance(1);
    // Back on the main screen the timetable asks for its day again; its answer takes any tip
    // away, the cast's too, so the press waits until it was handled.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    // The lesson under way now names the gateway that listens.
    press(lessonReply("127.0.0.1"));
    EXPECT_EQ(tipText(), kCastDone);
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
}

}  // namespace
