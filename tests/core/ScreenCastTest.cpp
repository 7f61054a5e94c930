#include "support/AppHarness.h"

#include "CastRequest.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "campus/chooseBuildingAndFloor.h"
#include "core/AppDelegate.h"
#include "core/BaseBoard.h"
#include "core/LoginStore.h"
#include "core/SingalLetonButton.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "public/SettingBoard.h"

#include <algorithm>

using namespace platform;
using schoolsim::CastRequest;

namespace {

constexpr const char* kSocketInfo = "app/service/get_socket_info.action";
constexpr const char* kGateway = "app/tavrin/get_gateway_by_room_id.action";
constexpr const char* kSent = "已发送";
constexpr const char* kCastDone = "投屏认证信息发送成功";
constexpr const char* kReleaseDone = "取消认证信息发送成功";
constexpr const char* kCastFailed = "未能成功发送认证信息!";

class ScreenCastTest : public AppHarness {
protected:
    SingalLetonButton* castButton() const { return AppDelegate::shared() ? app().btn() : nullptr; }
    BoardStack& rootStack() const { return *dynamic_cast<BoardStack*>(window()->rootViewController()); }

    // A press of the cast button answered by the reply given (absent: the connection drops).
    void press(const Value& replyBody)
    {
        size_t before = requestsTo(kSocketInfo).size();
        if (replyBody.isAbsent())
            dropConnection(kSocketInfo);
        else
            reply(kSocketInfo, replyBody);
        tap(*castButton());
        EXPECT_EQ(tipText(), kSent);
        ASSERT_TRUE(waitForRequestsTo(kSocketInfo, before + 1));
        settle();
    }
    // Lets the reply be handled and any datagram arrive.
    void settle() { pumpFor(150); }

    static Value noLesson() { return Value::dict({{"STATUS", 0}, {"result", Value::dict({{"courseSchedId", "0"}})}}); }
    Value lessonReply(const std::string& gatewayAddress = "127.0.0.1")
    {
        return Value::dict({{"STATUS", 0}, {"result", lesson(12, gatewayAddress)}});
    }

    std::string datagramKinds()
    {
        std::string kinds;
        for (const auto& datagram : gateway().datagrams()) {
            CastRequest request = CastRequest::recognise(datagram.bytes);
            if (!kinds.empty()) kinds += " ";
            kinds += request.kind == CastRequest::Kind::Cast   ? "cast"
                     : request.kind == CastRequest::Kind::Stop ? "stop"
                                                               : "unknown";
        }
        return kinds;
    }
    // The kinds of the datagrams the gateway got, once it has got as many as `expected` names:
    // they come in real time. More that came by then show too.
    std::string datagramKindsOnceCome(const std::string& expected)
    {
        size_t count = expected.empty() ? 0 : std::count(expected.begin(), expected.end(), ' ') + 1;
        (void)pumpUntil([&] { return gateway().datagramCount() >= count; });
        return datagramKinds();
    }
    bool chooserOpen() const
    {
        View* cover = app().coverView();
        return cover && cover->window() == window() && app().chooseView() &&
               app().chooseView()->view()->window() == window();
    }
    size_t buttonsInWindow() const { return ViewQuery::allOfClass(*window(), "SingalLetonButton").size(); }

    // A screen that passes every reply on to the base, pushed on the root stack without animation.
    BaseBoard* pushTestBoard()
    {
        auto board = InterfaceResource::main().instantiate("TestBoard");
        rootStack().push(board, false);
        Window::layoutAll();
        return dynamic_cast<BaseBoard*>(board.get());
    }
    void openChooser()
    {
        press(noLesson());
        ASSERT_TRUE(chooserOpen());
    }
    void confirmClassroom(const std::string& classroomId)
    {
        app().chooseView()->selectClassroom(classroomId);
        tapText("确定");
    }
};

// ---- the reply to a press, as one table ----

struct PressCase {
    const char* name;
    bool castFirst;      // the button is selected by an earlier cast
    const char* reply;   // "drop", "status1", "noLesson", "lesson", "lessonNoGateway"
    const char* tip;
    bool selectedAfter;
    const char* datagramsAfter;
    bool chooser;
    // The timetable, which the button reports to here, answers a failed request with the
    // network alert and takes its tip away at any answer before the base screen's own.
    bool alert = false;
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
    EXPECT_EQ(shownAlert() != nullptr, c.alert);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenCast, PressTest,
    ::testing::Values(PressCase{"TransportFailure", false, "drop", kCastFailed, false, "", false, true},
                      PressCase{"OtherStatus", false, "status1", "", false, "", false},
                      PressCase{"SelectedNoLesson", true, "noLesson", kReleaseDone, false, "cast stop", false},
                      PressCase{"SelectedLesson", true, "lesson", kReleaseDone, false, "cast stop", false},
                      PressCase{"SelectedFailure", true, "drop", kCastFailed, true, "cast", false, true},
                      PressCase{"LessonUnderWay", false, "lesson", kCastDone, true, "cast", false},
                      PressCase{"LessonWithoutGateway", false, "lessonNoGateway", kCastFailed, false, "", false},
                      PressCase{"NoLesson", false, "noLesson", "", false, "", true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// ---- the classroom chooser ----

TEST_F(ScreenCastTest, TheChooserLiesOverACoverOnTheWindow)
{
    signIn();
    startApp();
    openChooser();
    View* cover = app().coverView();
    EXPECT_EQ(cover->frame(), TabRouter::shared().current()->view()->bounds());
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
}

INSTANTIATE_TEST_SUITE_P(ScreenCast, GatewayTest,
                         ::testing::Values(GatewayCase{"RoomGateway", "ok", kCastDone, true, "cast"},
                                           GatewayCase{"EmptyGateway", "empty", kCastFailed, false, ""},
                                           GatewayCase{"OtherStatus", "status1", "", false, ""},
                                           GatewayCase{"TransportFailure", "drop", "", false, ""}),
                         [](const ::testing::TestParamInfo<GatewayCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenCastTest, ConfirmingWithoutAClassroomAsksForOne)
{
    signIn();
    startApp();
    openChooser();
    tapText("确定");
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

TEST_F(ScreenCastTest, ALaterNavigationBarLookAddsNoButtonAndPressesStayWithTheFirstScreen)
{
    signIn();
    startApp();
    BaseBoard* timetable = dynamic_cast<BaseBoard*>(TabRouter::shared().current());
    ASSERT_EQ(castButton()->target(), timetable);
    EXPECT_EQ(timetable->btnAirPlay(), castButton());

    rootStack().push(make<SettingBoard>(), false);
    Window::layoutAll();
    EXPECT_EQ(buttonsInWindow(), 1u);
    EXPECT_EQ(castButton()->target(), timetable);
    EXPECT_EQ(window()->subviews().back().get(), castButton());
    press(lessonReply());
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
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
