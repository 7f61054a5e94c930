#include "support/AppHarness.h"

#include "core/LoginStore.h"
#include "core/MessageStatusBar.h"
#include "core/shell/MainBoard.h"
#include "messaging/MessageRequest.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "public/SettingBoard.h"
#include "views/login/ChooseRulerBoard.h"
#include "views/login/LoginBoard.h"

#include <algorithm>

using namespace platform;

namespace {

// The settings screen as the menu opens it, on the stack the application made at start-up.
class SettingLogoutTest : public AppHarness {
protected:
    BoardStack& rootStack() const { return *MainBoard::sharedInstance()->stack(); }

    // A school of verification type "0" offers account safety (the demo school list needs one).
    void storeSchoolOfType(const std::string& verificationType)
    {
        Value school = LoginStore::school();
        school.set("verificationType", Value(verificationType));
        LoginStore::setSchool(school);
    }

    // The first use of this run: the role screen heads the stack (with whatever it opened
    // above it), then the sign-in stores the login and puts the main screen on top.
    void firstUseThenSignIn()
    {
        storeSchool();
        startApp();
        advance(BoardStack::kPushDuration);
        BoardStack* stack = topStack();
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->firstViewController()->className(), "ChooseRulerBoard");
        signIn();
        storeSchoolOfType("0");
        stack->push(MainBoard::sharedInstance(), true);
        advance(BoardStack::kPushDuration);
        // The timetable's loading tip holds every touch until its day is answered.
        ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在加载"; }));
    }

    void openSettings()
    {
        Button* right = rootStack().naviBar()->rightButton();
        ASSERT_NE(right, nullptr);
        tap(*right);
        tapText("设置");
        advance(BoardStack::kPushDuration);
        ASSERT_EQ(visibleScreen()->className(), "SettingBoard");
    }

    void logOut()
    {
        tapText("退出登录");
        ASSERT_EQ(alertTitle(), "您确定要退出登录？");
        pressAlertButton("退出");
        advance(BoardStack::kPushDuration);
    }

    // A start signed in, its settings and the question whether to sign out, all replies in.
    void askToSignOutAfterAStartWithALogin()
    {
        signIn();
        storeSchoolOfType("0");
        startApp();
        openSettings();
        tapText("退出登录");
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    }

    // A role button of the role screen, found by its picture.
    void tapRole(ChooseRulerBoard& roles, const std::string& image)
    {
        for (View* button : ViewQuery::allOfClass(*roles.view(), "BaseButton")) {
            auto* b = dynamic_cast<Button*>(button);
            if (b && b->image() && b->image()->name() == image) {
                tap(*b);
                return;
            }
        }
        ADD_FAILURE() << "no role button " << image;
    }
};

TEST_F(SettingLogoutTest, LogOutAfterAFirstUseShowsTheRoleScreenWithBothRolesWorking)
{
    firstUseThenSignIn();
    Value record = LoginStore::ownRecord();
    openSettings();
    logOut();

    auto* roles = dynamic_cast<ChooseRulerBoard*>(visibleScreen());
    ASSERT_NE(roles, nullptr);
    // The main screen has left the stack, so the stack is reached through the role screen.
    BoardStack& first = *roles->stack();
    EXPECT_EQ(first.viewControllers().size(), 1u);
    EXPECT_TRUE(first.isNaviBarHidden());
    EXPECT_TRUE(LoginStore::hasLoginValue());
    EXPECT_FALSE(LoginStore::hasLogin());
    EXPECT_EQ(LoginStore::ownRecord(), record) << "only the flag goes";
    EXPECT_TRUE(LoginStore::isTeacher());

    tapRole(*roles, "ruler_student");
    EXPECT_FALSE(LoginStore::isTeacher());
    // Whatever the role opened, back to it and take the other role.
    advance(BoardStack::kPushDuration);
    first.popToFirst(false);
    tapRole(*roles, "ruler_teacher");
    EXPECT_TRUE(LoginStore::isTeacher());
}

TEST_F(SettingLogoutTest, CancelKeepsTheLogin)
{
    signIn();
    storeSchoolOfType("0");
    startApp();
    openSettings();
    tapText("退出登录");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "退出"}));
    pressAlertButton("取消");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "SettingBoard");
    EXPECT_TRUE(LoginStore::hasLogin());
}

// A run that started signed in has the main screen first on its stack: signing out still brings
// the role choice to the front, the poll stops, and a new sign-in reaches the main screen once.
TEST_F(SettingLogoutTest, LogOutAfterAStartWithALoginShowsTheRoleChoiceAndStopsThePoll)
{
    signIn();
    storeSchoolOfType("0");
    startApp();
    Value record = LoginStore::ownRecord();
    openSettings();
    logOut();

    auto* roles = dynamic_cast<ChooseRulerBoard*>(visibleScreen());
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(MainBoard::sharedInstance()->view()->window(), nullptr) << "the timetable and its tab bar are gone";
    EXPECT_FALSE(LoginStore::hasLogin());
    EXPECT_EQ(LoginStore::ownRecord(), record) << "only the flag goes";
    pumpFor();
    const size_t polls = requestsTo(MessageRequest::kPath).size();
    advance(60);
    pumpFor();
    EXPECT_EQ(requestsTo(MessageRequest::kPath).size(), polls) << "no poll after signing out";
    // Nor a poll's timer ticking on for nothing: the role choice repeats nothing.
    EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);

    auto login = make<LoginBoard>();
    login->setDictUser(Value::dict({{"validStatus", true}, {"id", "7"}, {"phone", "13800000007"}, {"userLevel", "3"}}));
    login->setDictSchool(LoginStore::school());
    roles->stack()->push(login, false);
    Window::layoutAll();
    type(*login->field(LoginBoard::kFieldPassword), "secret-1");
    View* signInButton = ViewQuery::findText(*login->view(), "登录");
    ASSERT_NE(signInButton, nullptr);
    tap(*signInButton);
    ASSERT_TRUE(pumpUntil([] { return LoginStore::hasLogin(); }));
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), MainBoard::sharedInstance().get());
    BoardStack* stack = MainBoard::sharedInstance()->stack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(std::count_if(stack->viewControllers().begin(), stack->viewControllers().end(),
                            [](auto& screen) { return screen == MainBoard::sharedInstance(); }),
              1);
    EXPECT_EQ(stack->viewControllers().front()->className(), "ChooseRulerBoard");
    EXPECT_TRUE(waitForRequestsTo(MessageRequest::kPath, polls + 1)) << "the poll starts again";
}

// The role choice a sign-out brings opens nothing by itself: not a request goes out until the
// user chooses a role, which opens the verification and its school list then.
TEST_F(SettingLogoutTest, SignOutAfterAStartWithALoginSendsNothingUntilTheUserActs)
{
    ASSERT_NO_FATAL_FAILURE(askToSignOutAfterAStartWithALogin());
    const std::vector<std::string> before = requestPaths();
    // Every request sent is written to the debug log, also one cancelled before it reached the
    // server.
    platform::setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    pressAlertButton("退出");
    advance(BoardStack::kPushDuration);
    pumpFor();
    advance(60);
    pumpFor();
    const std::string log = testing::internal::GetCapturedStderr();
    platform::setDebugLogEnabled(false);
    EXPECT_EQ(log.find("request "), std::string::npos) << log.substr(log.find("request ") == std::string::npos ? 0 : log.find("request "), 300);
    const std::vector<std::string> after = requestPaths();
    EXPECT_EQ(after.size(), before.size());
    auto* roles = dynamic_cast<ChooseRulerBoard*>(visibleScreen());
    ASSERT_NE(roles, nullptr);
    EXPECT_TRUE(roles->stack()->isNaviBarHidden());
    EXPECT_EQ(roles->stack()->viewControllers().size(), 1u) << "no verification made behind it";

    tapRole(*roles, "ruler_teacher");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "VerifyBoard");
    EXPECT_TRUE(pumpUntil([&] { return requestPaths().size() > after.size(); })) << "the school list, once asked for";
}

// A notice of new messages shown just before a sign-out goes when it was due, 2 s after the
// poll's reply that brought it, and stays gone.
TEST_F(SettingLogoutTest, TheNewMessageNoticeGoesTwoSecondsAfterItsReplyDespiteASignOut)
{
    ASSERT_NO_FATAL_FAILURE(askToSignOutAfterAStartWithALogin());
    MessageStatusBar& notice = *MessageStatusBar::sharedInstance();
    // Whatever the start's poll brought has gone.
    advance(MessageRequest::kHideNoticeSeconds + MessageStatusBar::kAnimationSeconds);
    ASSERT_TRUE(notice.isHidden());

    const Value news = Value::dict({{"id", "m1"}, {"msgType", 1}, {"contentType", 1}, {"content", "hi"},
                                    {"sendUserId", "11"}, {"sendUserName", "王"}, {"sendDate", "20160301 10:00:00"}});
    reply(MessageRequest::kPath, Value::dict({{"STATUS", 0}, {"result", Value::array({news})}}));
    // A poll at once (as on leaving a chat), answered at this moment of the clock, which stands
    // still while the loop turns.
    const size_t polls = requestsTo(MessageRequest::kPath).size();
    MessageRequest::sharedInstance()->setModel(false);
    ASSERT_TRUE(waitForRequestsTo(MessageRequest::kPath, polls + 1));
    ASSERT_TRUE(pumpUntil([&] { return !MessageRequest::sharedInstance()->isRequest(); }));
    ASSERT_FALSE(notice.isHidden());
    advance(MessageStatusBar::kAnimationSeconds);
    ASSERT_EQ(notice.messageLabel()->text(), MessageRequest::kNewMessageNotice);

    pressAlertButton("退出");
    advance(MessageRequest::kHideNoticeSeconds - MessageStatusBar::kAnimationSeconds);
    EXPECT_EQ(notice.alpha(), 0) << "fading out from 2 s after the reply";
    advance(MessageStatusBar::kAnimationSeconds);
    EXPECT_TRUE(notice.isHidden());
    advance(55);
    EXPECT_TRUE(notice.isHidden());
}

TEST_F(SettingLogoutTest, BothRowsOpenTheirScreensForASchoolOfAnotherType)
{
    signIn();
    storeSchoolOfType("0");
    startApp();
    openSettings();
    View* account = findText("账号与安全");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->screenFrame().y, 64 + 10);
    tapText("账号与安全");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "AccountSafeBoard");
    rootStack().pop(false);
    tapText("隐私");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "PrivacySettingBoard");
}

// "完成" is the only way to keep the switches: it must read on the coloured bar, white as the
// title, not in the default blue tint.
TEST_F(SettingLogoutTest, ThePrivacyScreensDoneIsWhiteOnTheColouredBar)
{
    signIn();
    storeSchoolOfType("0");
    startApp();
    openSettings();
    tapText("隐私");
    advance(BoardStack::kPushDuration);
    ASSERT_EQ(visibleScreen()->className(), "PrivacySettingBoard");
    Button* done = rootStack().naviBar()->rightButton();
    ASSERT_NE(done, nullptr);
    ASSERT_EQ(done->currentTitle(), "完成");

    Snapshot picture = Snapshot::ofScreen();
    Rect area = done->screenFrame();
    const Color bar = picture.pixelAt({area.x + 1, area.y + 2});
    EXPECT_EQ(std::vector<int>({bar.r, bar.g, bar.b}), std::vector<int>({46, 139, 230}));
    int white = 0, tinted = 0;
    for (double y = area.y; y < area.maxY(); y += 0.5) {
        for (double x = area.x; x < area.maxX(); x += 0.5) {
            Color c = picture.pixelAt({x, y});
            white += c.r > 235 && c.g > 235 && c.b > 235;
            // Blue text on the bar: redder than neither, bluer than the bar.
            tinted += c.r < 30 && c.b > 240;
        }
    }
    EXPECT_GT(white, 40);
    EXPECT_EQ(tinted, 0);
}

TEST_F(SettingLogoutTest, ASchoolOfType1HasNoAccountSafetyAndTheListMovesUp)
{
    signIn();
    storeSchoolOfType("1");
    startApp();
    openSettings();
    auto* settings = dynamic_cast<SettingBoard*>(visibleScreen());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(findText("账号与安全"), nullptr);
    View* privacy = findText("隐私");
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->screenFrame().y, 64 + 10 + 20);
    EXPECT_FALSE(settings->myScrollView->isScrollEnabled());
    tapText("隐私");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "PrivacySettingBoard");
}

}  // namespace
