/*
 * Drives the forgotten-password flow against the school simulator. The flow runs from the phone
 * screen, through the code screen and its resend countdown, to the reset screen and the success
 * screen's direct sign-in. Each fixture helper pushes its starting board onto the harness stack;
 * the tests then tap, type and paste, and check toasts, alerts, the screen stack and the requests
 * the simulated HTTP server recorded. Replies are set per path with reply, scriptAlways,
 * stallThenReply or dropConnection before the action that sends the request. One plain test checks
 * the simulator's sign check without any screen.
 */
#include "login/AccountFlowHarness.h"

#include "BuildPaths.h"

#include "SimFixtures.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"
#include "SmsSignCheck.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/TextField.h"
#include "views/login/EnterCodeBoard.h"
#include "views/login/FindPasswordBoard.h"
#include "views/login/FindPasswordSuccessBoard.h"
#include "views/login/ResetPasswordBoard.h"
#include "views/login/ResetPasswordSuccessBoard.h"
#include "views/login/SmsSign.h"

#include <cctype>
#include <stdexcept>

using namespace platform;

namespace {

// Eleven digits; the wrong-length test uses an empty number, ten digits and twelve digits to show
// that those lengths are refused before any request.
constexpr const char* kPhone = "13800000000";
// Request paths, used both to count what the app sent and to script what the simulator answers.
constexpr const char* kSendSms = "app/user/send_sms.action";
constexpr const char* kValidSms = "app/user/valid_sms.action";
constexpr const char* kReset = "app/user/reset_pwd.action";
constexpr const char* kLoginPath = "app/user/login.action";

// A successful sign-in answer with user id 2001. Its downloadType "pdf" differs from the "keep"
// that ResetAndDirectSignInWithSpacesAroundThePassword stores first, so that test can show the
// stored value outlives the sign-in.
Value signedInReply()
{
    return Value::dict({{"STATUS", 0},
                        {"downloadType", "pdf"},
                        {"result", Value::dict({{"id", "2001"}, {"sessionId", "s-2001"}, {"nickName", "王老师"}})}});
}

// Adds helpers that open each recovery screen directly, read the resend button's live title and
// script one path for every request.
class PasswordRecoveryTest : public AccountFlowHarness {
protected:
    // Pushes the phone step with the number already filled in; the first test passes bad numbers
    // here because the field cannot be edited on this screen.
    void openFindPassword(const std::string& phone = kPhone)
    {
        auto board = make<FindPasswordBoard>();
        board->setStrPhone(phone);
        openOnStack(board);
    }

    // The code screen, opened as the user reaches it; its code request answered.
    void openEnterCode()
    {
        openFindPassword();
        press("提 交");
        finishAnimations();
        ASSERT_EQ(visibleScreen()->className(), "EnterCodeBoard");
        // Waiting for the send and pumping briefly lets its answer be handled, so later counts of
        // kSendSms start from exactly one.
        ASSERT_TRUE(waitForRequestsTo(kSendSms, 1));
        pumpFor(50);
    }

    // Skips the earlier steps by handing the board its phone and code; the default "1234" is what
    // the reset request's validCode must then carry.
    void openReset(const std::string& code = "1234")
    {
        auto board = make<ResetPasswordBoard>();
        board->setStrPhone(kPhone);
        board->setStrCode(code);
        openOnStack(board);
    }

    // The password and phone set here are what the direct sign-in sends; they are set after the
    // board is on the stack.
    void openResetSuccess(const std::string& password)
    {
        auto board = make<ResetPasswordSuccessBoard>();
        openOnStack(board);
        board->setStrPassword(password);
        board->setStrPhone(kPhone);
    }

    // Finds the button by whichever resend title shows now; throws when neither the countdown
    // title nor the idle title is on screen, so the test fails instead of using a null view.
    Button& resendButton() const
    {
        auto* button = dynamic_cast<Button*>(viewWithText(resendTitle()));
        if (!button) throw std::logic_error("no resend button shows");
        return *button;
    }
    // Tries each countdown title from 60 down to 1 and then the idle title, returning the first
    // one on screen, or an empty string when none shows. For example, with 58 seconds left the
    // third pass matches.
    std::string resendTitle() const
    {
        for (int seconds = 60; seconds > 0; --seconds)
            if (viewWithText(std::to_string(seconds) + "秒后点击重新发送验证码"))
                return std::to_string(seconds) + "秒后点击重新发送验证码";
        return viewWithText("点击重新发送验证码") ? "点击重新发送验证码" : "";
    }

    // True only for exactly 32 characters, each a digit or an uppercase A to F; a lowercase letter
    // fails. The cast to unsigned char keeps std::isdigit defined for bytes above 127.
    static bool isUpperHex32(const std::string& text)
    {
        if (text.size() != 32) return false;
        for (char c : text)
            if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
        return true;
    }

    // Clears every script on the server first, so only this path stays scripted. An absent body,
    // as from Value(), makes each request drop; any other body is sent back as JSON to every
    // request.
    void scriptAlways(const std::string& path, const Value& body)
    {
        sim().http().clearScripts();
        if (body.isAbsent())
            sim().http().script(path, schoolsim::SimScript::drop().always());
        else
            sim().http().script(
                path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body))).always());
    }
};

TEST_F(PasswordRecoveryTest, AWrongLengthNumberStaysOnTheFirstStep)
{
    // Empty, ten and twelve digits; each pass pushes a fresh phone screen and expects a failure
    // tip and no move to the code screen.
    for (const char* phone : {"", "1380000000", "138000000001"}) {
        SCOPED_TRACE(phone);
        openFindPassword(phone);
        EXPECT_EQ(visibleScreen()->title(), "找回密码");
        EXPECT_EQ(field(0).text(), phone);
        press("提 交");
        EXPECT_EQ(tipText(), "请输入正确的手机号码");
        EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
        finishAnimations();
        EXPECT_EQ(visibleScreen()->className(), "FindPasswordBoard");
    }
    // The number is changed on the sign-in screen only.
    tap(field(0));
    // Tapping the field does not start editing, so the number cannot be changed on this step.
    EXPECT_FALSE(field(0).isEditing());
    pumpFor(50);
    // The short pump gives a late request time to appear before the check that none was sent.
    EXPECT_TRUE(requestsTo(kSendSms).empty());
}

TEST_F(PasswordRecoveryTest, OpeningTheCodeScreenAsksForOneSignedCode)
{
    // Also for a signed-in user, the code request carries neither the user nor the session.
    storeOtherLogin();
    openEnterCode();
    EXPECT_EQ(visibleScreen()->title(), "填写验证码");
    const auto requests = requestsTo(kSendSms);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    // The exact field list, in order, shows that no user id or session field is added.
    EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"phone", "smsType", "sign"}));
    EXPECT_EQ(request.field("phone"), kPhone);
    EXPECT_EQ(request.field("smsType"), "2");
    // Checked against the app's own signing and, separately, for its form, so a sign of the wrong
    // shape fails even if both sides agree.
    EXPECT_EQ(request.field("sign"), SmsSign::sign(kPhone));
    EXPECT_TRUE(isUpperHex32(request.field("sign")));
    EXPECT_FALSE(request.hasHeader("sessionId"));
    // The simulator took the sign: no refusal shows.
    EXPECT_EQ(tipText(), "");
}

// A plain test without a screen: it builds a send-code request by hand and asks the simulator's
// fixtures for the answer directly.
TEST(SmsSignCheckTest, TheSimulatorRefusesAWrongSign)
{
    auto replyTo = [](const std::string& phone, const std::string& sign) {
        schoolsim::SimRequest request;
        request.path = kSendSms;
        request.fields = {{"phone", phone}, {"smsType", "2"}, {"sign", sign}};
        return Value(JsonCodec::parse(schoolsim::SimFixtures(SCHOOL_SIM_DATA_DIR).replyFor(request, "http://127.0.0.1:9/").body));
    };
    EXPECT_EQ(replyTo(kPhone, SmsSign::sign(kPhone))["STATUS"].toInt(), 0);
    // A sign made for another number is refused with STATUS 1 and the check's refusal message, so
    // the sign depends on the phone.
    Value refused = replyTo(kPhone, SmsSign::sign("13900000000"));
    EXPECT_EQ(refused["STATUS"].toInt(), 1);
    EXPECT_EQ(refused["ERRMSG"].toText(), schoolsim::SmsSignCheck::kRefusalMessage);
    // A request with an empty sign is refused as well.
    EXPECT_EQ(replyTo(kPhone, "")["STATUS"].toInt(), 1);
    // The sign follows the key setting on both sides.
    std::string withDefault = SmsSign::sign(kPhone);
    SmsSign::setSignKey("00112233445566778899AABBCCDDEEFF");
    // Changing the key changes the sign for the same number; the simulator then accepts only the
    // sign made with the new key.
    EXPECT_NE(SmsSign::sign(kPhone), withDefault);
    EXPECT_EQ(replyTo(kPhone, SmsSign::sign(kPhone))["STATUS"].toInt(), 0);
    EXPECT_EQ(replyTo(kPhone, withDefault)["STATUS"].toInt(), 1);
    SmsSign::setSignKey("");
}

TEST_F(PasswordRecoveryTest, TheResendButtonCountsDownFrom59)
{
    openEnterCode();
    // The countdown starts at 59, although resendTitle would also find 60.
    EXPECT_EQ(resendTitle(), "59秒后点击重新发送验证码");
    EXPECT_FALSE(resendButton().isUserInteractionEnabled());
    tap(resendButton());
    advance(1);
    EXPECT_EQ(resendTitle(), "58秒后点击重新发送验证码");
    // 57 more seconds after 58 leaves 1 second.
    advance(57);
    EXPECT_EQ(resendTitle(), "1秒后点击重新发送验证码");
    pumpFor(50);
    EXPECT_EQ(requestsTo(kSendSms).size(), 1u);

    // At zero the title turns idle and the button is enabled again; five more seconds show the
    // countdown does not start again by itself.
    advance(1);
    EXPECT_EQ(resendTitle(), "点击重新发送验证码");
    EXPECT_TRUE(resendButton().isUserInteractionEnabled());
    advance(5);
    EXPECT_EQ(resendTitle(), "点击重新发送验证码");

    // A tap on the idle button restarts at 59, disables the button and sends the second code
    // request.
    tap(resendButton());
    EXPECT_EQ(resendTitle(), "59秒后点击重新发送验证码");
    EXPECT_FALSE(resendButton().isUserInteractionEnabled());
    ASSERT_TRUE(waitForRequestsTo(kSendSms, 2));
    pumpFor(50);
    EXPECT_EQ(requestsTo(kSendSms).size(), 2u);
    advance(59);
    EXPECT_EQ(resendTitle(), "点击重新发送验证码");
}

TEST_F(PasswordRecoveryTest, TheCountdownEndsWithItsScreen)
{
    openEnterCode();
    std::weak_ptr<Responder> screen = visibleScreen()->weak_from_this();
    // The code screen is popped without animation while its countdown still runs.
    topStack()->pop(false);
    advance(2);
    // Two seconds later the board is gone, so the countdown holds no lasting reference to its
    // screen; running past the full minute then changes nothing on the phone screen.
    EXPECT_TRUE(screen.expired());
    advance(60);
    EXPECT_EQ(visibleScreen()->className(), "FindPasswordBoard");
}

TEST_F(PasswordRecoveryTest, TheCodeIsCheckedTrimmedAndResetAsChecked)
{
    openEnterCode();
    // Spaces only count as no code: a failure tip and no check request.
    paste(0, "   ");
    press("下一步");
    EXPECT_EQ(tipText(), "请输入验证码");
    EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kValidSms).empty());

    // The trailing space is trimmed, so validCode below is "1234".
    paste(0, "1234 ");
    press("下一步");
    ASSERT_TRUE(waitForRequestsTo(kValidSms, 1));
    const auto check = requestsTo(kValidSms).front();
    EXPECT_EQ(check.fieldNames(), (std::vector<std::string>{"phone", "smsType", "validCode"}));
    EXPECT_EQ(check.field("phone"), kPhone);
    EXPECT_EQ(check.field("smsType"), "2");
    EXPECT_EQ(check.field("validCode"), "1234");
    EXPECT_FALSE(check.hasHeader("sessionId"));
    ASSERT_TRUE(pumpUntil([&] { return visibleScreen()->className() == "ResetPasswordBoard"; }));
    finishAnimations();
    EXPECT_EQ(visibleScreen()->title(), "重置密码");

    // The checked code travels to the reset screen: the reset request carries the same "1234".
    type(field(0), "newpw");
    type(field(1), "newpw");
    press("确 定");
    ASSERT_TRUE(waitForRequestsTo(kReset, 1));
    EXPECT_EQ(requestsTo(kReset).front().field("validCode"), "1234");
}

TEST_F(PasswordRecoveryTest, EveryRefusalOfACodeShowsAsAFailure)
{
    struct Case {
        const char* name;
        Value body;
    };
    // Every refusal shows its ERRMSG as a failure, including 110 in both STATUS and ERRCODE form,
    // unlike the reset step, where 110 shows nothing.
    const Case cases[] = {
        {"status 1", Value::dict({{"STATUS", 1}, {"ERRMSG", "验证码错误"}})},
        {"status 2", Value::dict({{"STATUS", 2}, {"ERRMSG", "验证码已过期"}})},
        {"status 110", Value::dict({{"STATUS", 110}, {"ERRMSG", "请求过于频繁"}})},
        {"errcode 110", Value::dict({{"STATUS", 1}, {"ERRCODE", 110}, {"ERRMSG", "验证码无效"}})},
    };
    openEnterCode();
    size_t checks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(kValidSms, c.body);
        paste(0, "1234");
        press("下一步");
        // The count is cumulative, so each case waits for one more check than the case before it.
        ASSERT_TRUE(waitForRequestsTo(kValidSms, ++checks));
        ASSERT_TRUE(pumpUntil([&] { return tipText() == c.body["ERRMSG"].toText(); }));
        EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
        EXPECT_EQ(visibleScreen()->className(), "EnterCodeBoard");
    }
    // A refused code request shows the same way.
    openFindPassword();
    reply(kSendSms, Value::dict({{"STATUS", 1}, {"ERRMSG", "发送失败"}}));
    press("提 交");
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "发送失败"; }));
    EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
}

TEST_F(PasswordRecoveryTest, ALostCodeRequestShowsNothing)
{
    // Both the code request and the check lose their connection.
    dropConnection(kSendSms);
    openEnterCode();
    dropConnection(kValidSms);
    paste(0, "1234");
    press("下一步");
    ASSERT_TRUE(waitForRequestsTo(kValidSms, 1));
    pumpFor(150);
    // A lost check shows neither an alert nor a tip.
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(tipText(), "");
    advance(1);
    // The countdown runs although the code request was lost.
    EXPECT_EQ(resendTitle(), "58秒后点击重新发送验证码");
    // The check may be asked again at once.
    press("下一步");
    ASSERT_TRUE(waitForRequestsTo(kValidSms, 2));
}

TEST_F(PasswordRecoveryTest, ASecondTapOnNextWhileTheCheckIsOutSendsNothing)
{
    openEnterCode();
    // The check is held at the server until releaseStalls, so the second tap falls while it is
    // still out.
    stallThenReply(kValidSms, Value::dict({{"STATUS", 0}}));
    paste(0, "1234");
    press("下一步");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    press("下一步");
    pumpFor(100);
    EXPECT_EQ(requestsTo(kValidSms).size(), 1u);
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return visibleScreen()->className() == "ResetPasswordBoard"; }));
    finishAnimations();
    // Four boards on the stack show that the stalled check pushed the reset screen only once.
    EXPECT_EQ(topStack()->viewControllers().size(), 4u);
}

TEST_F(PasswordRecoveryTest, TheResendButtonWaitsForTheCodeRequestStillOut)
{
    // The first code request stays out while the countdown runs to its end.
    stallThenReply(kSendSms, Value::dict({{"STATUS", 0}}));
    openEnterCode();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    advance(59);
    // Even with the idle title showing, a tap sends nothing while the first request is still out,
    // and the countdown does not restart.
    tap(resendButton());
    pumpFor(100);
    EXPECT_EQ(requestsTo(kSendSms).size(), 1u);
    EXPECT_EQ(resendTitle(), "点击重新发送验证码");

    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0; }));
    pumpFor(100);
    // Once the first answer has arrived, the tap sends the second request and restarts at 59.
    tap(resendButton());
    ASSERT_TRUE(waitForRequestsTo(kSendSms, 2));
    EXPECT_EQ(resendTitle(), "59秒后点击重新发送验证码");
}

TEST_F(PasswordRecoveryTest, TheNewPasswordIsCheckedTrimmed)
{
    struct Case {
        const char* password;
        const char* confirmation;
        const char* tip;
    };
    // Both fields are trimmed, tabs included. The password is checked first, then the
    // confirmation, then that the two match; each failure sends nothing.
    const Case cases[] = {
        {"", "pw", "请输入新密码"},
        {" \t ", "pw", "请输入新密码"},
        {"pw", "", "请输入确认密码"},
        {"pw", "  ", "请输入确认密码"},
        {"pw", "pw2", "两次密码输入不一致"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "|" + c.confirmation);
        // Each case pushes a fresh reset screen, so no text is carried over from the case before.
        openReset();
        paste(0, c.password);
        paste(1, c.confirmation);
        press("确 定");
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
    }
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kReset).empty());
}

TEST_F(PasswordRecoveryTest, ResetAndDirectSignInWithSpacesAroundThePassword)
{
    // A stored downloadType the sign-in answer must not overwrite.
    UserDefaults::standard().set("downloadType", Value("keep"));
    openReset("1234");
    // The two entries differ only by outer spaces, so after trimming they match. The inner space
    // is kept in both sent fields.
    type(field(0), " new pw ");
    type(field(1), "new pw");
    press("确 定");
    ASSERT_TRUE(waitForRequestsTo(kReset, 1));
    const auto reset = requestsTo(kReset).front();
    EXPECT_EQ(reset.fieldNames(), (std::vector<std::string>{"phone", "validCode", "newPassword", "confirmPwd"}));
    EXPECT_EQ(reset.field("phone"), kPhone);
    EXPECT_EQ(reset.field("validCode"), "1234");
    EXPECT_EQ(reset.field("newPassword"), "new pw");
    EXPECT_EQ(reset.field("confirmPwd"), "new pw");
    EXPECT_FALSE(reset.hasHeader("sessionId"));

    ASSERT_TRUE(pumpUntil([&] { return visibleScreen()->className() == "ResetPasswordSuccessBoard"; }));
    EXPECT_EQ(tipText(), "修改密码成功");
    EXPECT_EQ(tipKind(), ToastCenter::Kind::Message);
    finishAnimations();
    EXPECT_NE(viewWithText("重置密码成功!"), nullptr);

    // The server accepts exactly the password it was given.
    reply(kLoginPath, signedInReply());
    press("直接登录");
    EXPECT_EQ(tipText(), "正在登录");
    ASSERT_TRUE(waitForRequestsTo(kLoginPath, 1));
    const auto login = requestsTo(kLoginPath).front();
    EXPECT_EQ(login.fieldNames(), (std::vector<std::string>{"phone", "password"}));
    EXPECT_EQ(login.field("phone"), kPhone);
    // The direct sign-in sends the trimmed password the reset sent.
    EXPECT_EQ(login.field("password"), reset.field("newPassword"));
    EXPECT_FALSE(login.hasHeader("sessionId"));

    ASSERT_TRUE(pumpUntil([&] { return LoginStore::hasLogin(); }));
    finishAnimations();
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(LoginStore::userId().toText(), "2001");
    // The "pdf" in the sign-in answer did not replace the stored "keep".
    EXPECT_EQ(LoginStore::downloadType().toText(), "keep");
    EXPECT_EQ(visibleScreen(), MainBoard::sharedInstance().get());
    const auto& history = topStack()->viewControllers();
    // After sign-in only the first screen and the main board remain, so the recovery screens have
    // left the stack.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.front()->className(), "FirstScreen");
}

TEST_F(PasswordRecoveryTest, RefusedResetsShowTheirMessageUnless110)
{
    struct Case {
        const char* name;
        Value body;
        const char* tip;
    };
    // Status 1 and 2 show their ERRMSG. Status 110, in STATUS or ERRCODE form, and a dropped
    // connection show no tip and no alert.
    const Case cases[] = {
        {"status 1", Value::dict({{"STATUS", 1}, {"ERRMSG", "验证码已失效"}}), "验证码已失效"},
        {"status 2", Value::dict({{"STATUS", 2}, {"ERRMSG", "用户不存在"}}), "用户不存在"},
        {"status 110", Value::dict({{"STATUS", 110}, {"ERRMSG", "x"}}), ""},
        {"errcode 110", Value::dict({{"STATUS", 2}, {"ERRCODE", 110}, {"ERRMSG", "x"}}), ""},
        {"transport", Value(), ""},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // scriptAlways clears the previous case's script, so each case sees only its own answer.
        scriptAlways(kReset, c.body);
        openReset();
        paste(0, "pw");
        paste(1, "pw");
        press("确 定");
        ASSERT_TRUE(waitForRequestsTo(kReset, ++sent));
        pumpFor(150);
        EXPECT_EQ(tipText(), c.tip);
        if (*c.tip) {
            EXPECT_EQ(tipKind(), ToastCenter::Kind::Failure);
        }
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(visibleScreen()->className(), "ResetPasswordBoard");
        // After every failure a second press sends again, so sent grows by two per case.
        press("确 定");
        ASSERT_TRUE(waitForRequestsTo(kReset, ++sent));
    }
}

TEST_F(PasswordRecoveryTest, AFailedDirectSignInLeavesTheScreenForAnotherTry)
{
    struct Case {
        const char* name;
        Value body;
        const char* tip;
        bool alert;
    };
    // A dropped connection and a STATUS 0 answer with no user record both show the network alert.
    // Status 1 shows its ERRMSG. Status 2 and both forms of 110 show nothing, unlike the reset
    // step, where status 2 shows its message.
    const Case cases[] = {
        {"transport", Value(), "", true},
        {"status 1", Value::dict({{"STATUS", 1}, {"ERRMSG", "密码错误"}}), "密码错误", false},
        {"status 2", Value::dict({{"STATUS", 2}, {"ERRMSG", "x"}}), "", false},
        {"status 110", Value::dict({{"STATUS", 110}, {"ERRMSG", "x"}}), "", false},
        {"errcode 110", Value::dict({{"STATUS", 1}, {"ERRCODE", 110}, {"ERRMSG", "x"}}), "", false},
        {"no record", Value::dict({{"STATUS", 0}}), "", true},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptAlways(kLoginPath, c.body);
        openResetSuccess("pw");
        press("直接登录");
        ASSERT_TRUE(waitForRequestsTo(kLoginPath, ++sent));
        ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在登录"; }));
        pumpFor(50);
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        if (c.alert) {
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        // No failure stores a login, and the stack keeps two boards, so the success screen stays
        // for another try.
        EXPECT_FALSE(LoginStore::hasLoginValue());
        EXPECT_EQ(topStack()->viewControllers().size(), 2u);
        // The retry must also send; any alert it brings is dismissed so the next case starts
        // clear.
        press("直接登录");
        ASSERT_TRUE(waitForRequestsTo(kLoginPath, ++sent));
        ASSERT_TRUE(pumpUntil([&] { return tipText() != "正在登录"; }));
        if (shownAlert()) pressAlertButton("确定");
    }
}

TEST_F(PasswordRecoveryTest, ASecondTapOnDirectSignInSendsNothing)
{
    stallThenReply(kLoginPath, signedInReply());
    openResetSuccess("pw");
    press("直接登录");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // The loading tip's mask takes the finger; the screen is asked directly as well.
    press("直接登录");
    // Sends the sign-in signal straight to the board, bypassing the mask, to show the board itself
    // refuses a second sign-in while one is out.
    dynamic_cast<ScreenBoard&>(*visibleScreen()).sendUISignal(ResetPasswordSuccessBoard::LOGIN());
    pumpFor(100);
    EXPECT_EQ(requestsTo(kLoginPath).size(), 1u);
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return LoginStore::hasLogin(); }));
    finishAnimations();
    EXPECT_EQ(visibleScreen(), MainBoard::sharedInstance().get());
    // Only one sign-in ran: the main board shows and the stack holds two boards.
    EXPECT_EQ(topStack()->viewControllers().size(), 2u);
}

TEST_F(PasswordRecoveryTest, TheSmsSentScreenShowsItsHelp)
{
    openOnStack(make<FindPasswordSuccessBoard>());
    EXPECT_EQ(visibleScreen()->title(), "找回密码");
    EXPECT_NE(viewWithText("短信已发送"), nullptr);
    EXPECT_NE(viewWithText("请您按照短信中的相关说明进行操作。"), nullptr);
    View* resend = viewWithText("重新发送");
    ASSERT_NE(resend, nullptr);
    // The screen's resend text sends no request at all and leaves the screen in place.
    tap(*resend);
    pumpFor(50);
    EXPECT_TRUE(requestPaths().empty());
    EXPECT_EQ(visibleScreen()->className(), "FindPasswordSuccessBoard");
}

}  // namespace
