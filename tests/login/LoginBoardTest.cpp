/*
 * Tests the sign-in screen on the real app. Each test reaches the verification screen from a fresh
 * start and pushes a LoginBoard on top through the shared helpers. The tests check which phone
 * value fills the field, the exact fields the sign-in request sends, and what a success stores and
 * shows. They also cover failing replies, which must leave the store and screen as they were, and
 * a repeated tap while a sign-in is out. The last tests cover the two links and what they receive,
 * going back, and the first picture drawn after signing in.
 */
#include "login/LoginScreensTest.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/ReplyHandler.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardPanel.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"
#include "views/login/AppealBoard.h"
#include "views/login/FindPasswordBoard.h"

#include <algorithm>

using namespace platform;

namespace {

Value verifiedUser()
{
    return Value::dict({{"validStatus", true}, {"id", "7"}, {"phone", "13800000007"}, {"userLevel", "3"}});
}

class LoginBoardTest : public LoginScreensTest {
protected:
    // The sign-in in front of the verification screen of a fresh start.
    LoginBoard* openLogin(Value dictUser = verifiedUser())
    {
        // Returns null when the verification screen did not come, so callers check the result with
        // ASSERT_NE before using it.
        if (!startOnVerify()) return nullptr;
        return pushLogin(std::move(dictUser));
    }

    void tapLogin(LoginBoard& login)
    {
        View* button = ViewQuery::findText(*login.view(), "登录");
        // A failed ASSERT returns only from this helper, and the calling test keeps running.
        ASSERT_NE(button, nullptr);
        tap(*button);
    }

    // Taps "登录" and waits for the sign-in to reach the simulator.
    void signInNow(LoginBoard& login)
    {
        // Counting the requests that were already sent lets the same wait work for repeated
        // sign-ins within one test.
        size_t before = requestsTo(kLogin).size();
        tapLogin(login);
        ASSERT_TRUE(waitForRequestsTo(kLogin, before + 1));
    }

    static bool mainBoardShown()
    {
        // The instance can exist without being on screen; a stack set on it means it has been
        // pushed.
        return MainBoard::hasSharedInstance() && MainBoard::sharedInstance()->stack() != nullptr;
    }
};

TEST_F(LoginBoardTest, OnlyAPhoneGivenAsTextIsOffered)
{
    struct Case {
        const char* name;
        Value phone;
        std::string shown;
    };
    // A phone given as a number or left out leaves the field empty rather than being converted to
    // text.
    const Case cases[] = {
        {"text", "13800000009", "13800000009"},
        {"number", 13800000009LL, ""},
        {"missing", Value(), ""},
    };
    ASSERT_NE(startOnVerify(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value user = verifiedUser();
        user.set("phone", c.phone);
        LoginBoard* login = pushLogin(user);
        EXPECT_EQ(login->field(LoginBoard::kFieldPhone)->text(), c.shown);
        EXPECT_TRUE(login->field(LoginBoard::kFieldPassword)->isSecureTextEntry());
        topStack()->pop(false);
    }
}

TEST_F(LoginBoardTest, EmptyFieldsGoOutEmptyWithTheSchoolsAndThePersonsValues)
{
    Value user = verifiedUser();
    user.remove("phone");
    LoginBoard* login = openLogin(user);
    ASSERT_NE(login, nullptr);
    signInNow(*login);
    auto request = requestsTo(kLogin).back();
    // Empty fields are still sent, as empty strings; verificationType and verificationUrl come
    // from the school that pushLogin sets, and userLevel "3" comes from the person.
    EXPECT_EQ(request.fields, (schoolsim::SimFields{{"phone", ""},
                                                     {"password", ""},
                                                     {"verificationType", "0"},
                                                     {"verificationUrl", "http://auth.example/check"},
                                                     {"userLevel", "3"}}));
    EXPECT_FALSE(request.hasHeader("sessionId"));
}

TEST_F(LoginBoardTest, ASuccessStoresTheLoginAndTheDownloadTypeAsReceived)
{
    struct Case {
        const char* name;
        Value downloadType;
    };
    const Case cases[] = {{"pdf", "pdf"}, {"none", Value()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to "pdf" before each case lets the "none" case show that a reply with no
        // downloadType stores an absent value over the old one.
        LoginStore::setDownloadType("pdf");
        LoginStore::setHasLogin(false);
        // The main screen's first requests go to the school's own server, as after a real pick.
        storeSchool();
        Value body = Value::dict({{"STATUS", 0},
                                  {"result", Value::dict({{"id", "7"}, {"sessionId", "s-9"}, {"extra", "kept"}})}});
        // In the "none" case the key is left out of the reply rather than sent as null.
        if (!c.downloadType.isAbsent()) body.set("downloadType", c.downloadType);
        reply(kLogin, body);
        LoginBoard* login = openLogin();
        ASSERT_NE(login, nullptr);
        signInNow(*login);
        ASSERT_TRUE(pumpUntil([] { return LoginStore::hasLogin(); }));
        EXPECT_EQ(LoginStore::downloadType(), c.downloadType);
        // The whole result object is stored as the own record, including keys the sign-in itself
        // does not read.
        EXPECT_EQ(LoginStore::ownRecord()["extra"].toText(), "kept");
        EXPECT_EQ(LoginStore::sessionId().toText(), "s-9");
        EXPECT_TRUE(mainBoardShown());
        // Shutting down lets the next case's openLogin start the app afresh.
        shutDown();
    }
}

// Every outcome but a success leaves the store as it was and "登录" working again.
TEST_F(LoginBoardTest, FailuresStoreNothingAndEachSaysWhatItShould)
{
    // Each failing reply shows either nothing, the server's ERRMSG as a tip, or the generic
    // network alert.
    enum class Shows { Nothing, Tip, NetworkAlert };
    struct Case {
        const char* name;
        schoolsim::SimReply reply;
        Shows shows;
        std::string tip;
    };
    const Case cases[] = {
        {"wrong password", schoolsim::SimReply::json(R"({"STATUS":1,"ERRCODE":3,"ERRMSG":"密码错误"})"), Shows::Tip,
         "密码错误"},
        {"status 110", schoolsim::SimReply::json(R"({"STATUS":110,"ERRMSG":"x"})"), Shows::Nothing, ""},
        {"code 110", schoolsim::SimReply::json(R"({"STATUS":1,"ERRCODE":110,"ERRMSG":"x"})"), Shows::Nothing, ""},
        {"no data", schoolsim::SimReply::json(R"({"STATUS":2})"), Shows::Nothing, ""},
        {"not JSON", schoolsim::SimReply::text("<html>busy</html>"), Shows::NetworkAlert, ""},
        {"no record", schoolsim::SimReply::json(R"({"STATUS":0,"downloadType":"pdf"})"), Shows::NetworkAlert, ""},
        {"server error", schoolsim::SimReply::text("no", "text/plain", 500), Shows::NetworkAlert, ""},
    };
    // "doc" differs from anything a reply carries, so an unchanged value proves that no case
    // stored a download type.
    LoginStore::setDownloadType("doc");
    LoginBoard* login = openLogin();
    ASSERT_NE(login, nullptr);
    // Every case reuses the same sign-in board, which also checks that "登录" works again after each
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().http().script(kLogin, schoolsim::SimScript::replyWith(c.reply));
        signInNow(*login);
        // Waiting until the board is no longer signing in ensures that the reply has been handled
        // before anything is checked.
        ASSERT_TRUE(pumpUntil([&] { return !login->isSigningIn(); }));
        if (c.shows == Shows::NetworkAlert) {
            EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
            pressAlertButton("确定");
        } else {
            EXPECT_EQ(shownAlert(), nullptr);
        }
        EXPECT_EQ(tipText(), c.shows == Shows::Tip ? c.tip : "");
        EXPECT_FALSE(UserDefaults::standard().has("hasLogin"));
        EXPECT_FALSE(UserDefaults::standard().has("userInfo"));
        EXPECT_EQ(LoginStore::downloadType().toText(), "doc");
        EXPECT_EQ(visibleScreen(), login);
        advance(2);
    }
}

// The main screen can stand on the stack only once.
TEST_F(LoginBoardTest, ASecondTapWhileTheSignInIsOutSendsNothing)
{
    // The stalled reply keeps the first sign-in out while the next two taps happen.
    sim().http().script(kLogin, schoolsim::SimScript::stalled());
    LoginBoard* login = openLogin();
    ASSERT_NE(login, nullptr);
    signInNow(*login);
    tapLogin(*login);
    tapLogin(*login);
    pumpFor(200);
    EXPECT_EQ(requestsTo(kLogin).size(), 1u);
    // Releasing the stall lets the single sign-in succeed, after which the main screen must appear
    // on the stack exactly once.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([] { return LoginStore::hasLogin(); }));
    const auto& entries = topStack()->viewControllers();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), MainBoard::sharedInstance()), 1);
}

TEST_F(LoginBoardTest, TheLinksOpenTheRecoveryAndTheAppeal)
{
    LoginBoard* login = openLogin();
    ASSERT_NE(login, nullptr);
    for (const char* link : {"忘记密码", "手机号占用"}) {
        SCOPED_TRACE(link);
        tapText(link);
        advance(BoardStack::kPushDuration);
        // "忘记密码" opens the password recovery and "手机号占用" opens the appeal.
        EXPECT_EQ(visibleScreen()->className(), std::string(link) == "忘记密码" ? "FindPasswordBoard" : "AppealBoard");
        topStack()->pop(false);
        EXPECT_EQ(visibleScreen(), login);
    }
}

TEST_F(LoginBoardTest, BackReturnsToTheVerificationAsItWas)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    type(*verify->field(VerifyBoard::kFieldName), "张三");
    // Ending editing first means that the name must survive the push and the pop on its own.
    verify->view()->endEditing();
    pushLogin(verifiedUser());
    Button* back = topStack()->naviBar()->leftButton();
    ASSERT_NE(back, nullptr);
    tap(*back);
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), verify);
    EXPECT_EQ(verify->field(VerifyBoard::kFieldName)->text(), "张三");
}

TEST_F(LoginBoardTest, TheLinksHandOnThePhoneTypedAndTheVerifiedUser)
{
    LoginBoard* login = openLogin();
    ASSERT_NE(login, nullptr);
    // Setting the text directly changes only what the phone field holds, which is the value both
    // links must pass on.
    login->field(LoginBoard::kFieldPhone)->setText("13900000002");

    tapText("忘记密码");
    advance(BoardStack::kPushDuration);
    auto* recovery = dynamic_cast<FindPasswordBoard*>(visibleScreen());
    ASSERT_NE(recovery, nullptr);
    EXPECT_EQ(recovery->strPhone(), "13900000002");
    topStack()->pop(false);

    tapText("手机号占用");
    advance(BoardStack::kPushDuration);
    auto* appeal = dynamic_cast<AppealBoard*>(visibleScreen());
    ASSERT_NE(appeal, nullptr);
    EXPECT_EQ(appeal->strPhone(), "13900000002");
    // The appeal also receives the verified person's id, "7" from verifiedUser.
    EXPECT_EQ(appeal->strUid(), "7");
}

// Signed in while typing the password: the window's first picture after the reply (the state
// the turn that handled it leaves) is the main screen with its tab bar, the keyboard panel
// that would lie over it gone.
TEST_F(LoginBoardTest, TheMainScreensFirstPictureHasItsTabBarAndNoKeyboard)
{
    LoginBoard* login = openLogin();
    ASSERT_NE(login, nullptr);
    TextField* password = login->field(LoginBoard::kFieldPassword);
    tap(*password);
    UserInput::type("123456");
    // The keyboard panel must be up at this point, so its absence after signing in shows that the
    // sign-in removed it.
    ASSERT_NE(KeyboardPanel::shown(), nullptr);
    tapLogin(*login);
    ASSERT_TRUE(pumpUntil([] { return LoginStore::hasLogin(); }));

    EXPECT_EQ(KeyboardPanel::shown(), nullptr);
    ASSERT_TRUE(mainBoardShown());
    View* tabbar = ViewQuery::findClass(*MainBoard::sharedInstance()->view(), "AppTabbar_iPhone");
    ASSERT_NE(tabbar, nullptr);
    ASSERT_TRUE(tabbar->isShownOnScreen());
    const Rect place = tabbar->screenFrame();
    EXPECT_EQ(place.x, 0);
    // A tab bar at x 0 whose top lies above the screen's height is on screen, not pushed off the
    // bottom.
    EXPECT_LT(place.y, MainScreen::bounds().height) << "on the screen, not pushed off it";
}

}  // namespace
