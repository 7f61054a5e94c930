/*
 * Drives the sign-up screen against the simulated school server. Each test opens a SignupBoard
 * with a verified user and a school, fills its three rows, presses "完 成", and checks the register
 * request, the tips and alerts that follow, and what LoginStore holds afterwards. The helpers form
 * one flow: openSignup hands the board its user and school before it is shown, fill and typeInto
 * rewrite the rows, and checkRefused asserts a refusal made on the device with no request sent.
 * Replies come from the harness unless a test scripts or stalls them; the unscripted reply signs
 * the user in.
 */
#include "login/AccountFlowHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/TextField.h"
#include "views/login/SignupBoard.h"
#include "views/login/SignupCode.h"

#include <optional>

using namespace platform;

namespace {

// Path of the register request; requestsTo and the server scripts key on it, so every count of
// sends in these tests counts requests to this path.
constexpr const char* kRegister = "app/user/register.action";

// Each test builds its own boards on the harness's stack. LocalChecks and RefusalsAndFailures open
// several boards in one test.
class SignupBoardTest : public AccountFlowHarness {
protected:
    // The default phone begins with a space, and the success test finds that space in both the row
    // and the request, so nothing on the way trims it. An absent Value leaves the phone key out of
    // the user.
    Value verifiedUser(Value phone = Value(" 13800000000"))
    {
        Value user = Value::dict({{"id", "501"}, {"validStr", "v-501"}, {"userLevel", "2"}, {"userName", "王芳"}});
        if (!phone.isAbsent()) user.set("phone", phone);
        return user;
    }

    // An absent user falls back to verifiedUser(). The board gets both dictionaries before
    // openOnStack, and what it shows depends on them: with type "1" the phone row starts empty
    // even though the user has a phone.
    void openSignup(const std::string& verificationType = "0", Value user = Value())
    {
        auto board = make<SignupBoard>();
        board->setDictUser(user.isAbsent() ? verifiedUser() : user);
        board->setDictSchool(school(verificationType));
        openOnStack(board);
    }

    // Types the rows afresh; the phone row, when given no text, keeps what it holds.
    void fill(const std::optional<std::string>& phone, const std::string& password, const std::string& confirmation)
    {
        // std::nullopt skips the phone row, so whatever openSignup put there is what gets sent; an
        // engaged empty string clears it instead.
        if (phone) typeInto(0, *phone);
        typeInto(1, password);
        typeInto(2, confirmation);
    }
    void typeInto(size_t index, const std::string& text)
    {
        // Clearing first makes each call replace the row's text rather than add to it; an empty
        // text stops after the clear, since typing nothing would do nothing.
        field(index).setText("");
        if (!text.empty()) type(field(index), text);
    }

    // The local check's message tip, and no request.
    void checkRefused(const std::string& expectedTip)
    {
        // Runs the same press as a real send, so a check that let the form through would show up
        // as a request below.
        press("完 成");
        EXPECT_EQ(tipText(), expectedTip);
        EXPECT_EQ(tipKind(), ToastCenter::Kind::Message);
        // Gives a request that should not exist some turns of the loop to go out before the
        // emptiness check.
        pumpFor(50);
        EXPECT_TRUE(requestsTo(kRegister).empty());
        // Waits past the tip's close time so the next case reads its own tip, not this one.
        advance(ToastCenter::kCloseAfter + 0.1);
    }

    static bool mainBoardShows(ViewController* screen) { return screen == MainBoard::sharedInstance().get(); }
};

TEST_F(SignupBoardTest, SendsTheFormInOrderAndTheSuccessSignsIn)
{
    // Presetting "old" lets the test see the sign-in after success overwrite it with "pdf".
    UserDefaults::standard().set("downloadType", Value("old"));
    openSignup();
    EXPECT_EQ(visibleScreen()->title(), "注册");
    ASSERT_EQ(fields().size(), 3u);
    EXPECT_EQ(field(0).text(), " 13800000000");
    EXPECT_TRUE(field(1).isSecureTextEntry());
    EXPECT_TRUE(field(2).isSecureTextEntry());
    // Keeps the prefilled phone, leading space included, and sends two equal passwords.
    fill(std::nullopt, "pw 1", "pw 1");
    press("完 成");
    ASSERT_TRUE(waitForRequestsTo(kRegister, 1));

    const auto request = requestsTo(kRegister).front();
    // Checks names and their order exactly: an added, dropped or reordered field fails here.
    EXPECT_EQ(request.fieldNames(),
              (std::vector<std::string>{"phone", "id", "validStr", "validCode", "password", "confirmPassword",
                                        "verificationType", "verificationUrl", "userLevel", "username"}));
    EXPECT_EQ(request.field("phone"), " 13800000000");
    EXPECT_EQ(request.field("id"), "501");
    EXPECT_EQ(request.field("validStr"), "v-501");
    // With no code set, the default code is the one sent.
    EXPECT_EQ(request.field("validCode"), SignupCode::kDefaultCode);
    EXPECT_EQ(request.field("password"), "pw 1");
    EXPECT_EQ(request.field("confirmPassword"), "pw 1");
    EXPECT_EQ(request.field("verificationType"), "0");
    EXPECT_EQ(request.field("verificationUrl"), "http://verify.example/");
    EXPECT_EQ(request.field("userLevel"), "2");
    EXPECT_EQ(request.field("username"), "王芳");
    // Nobody is signed in yet, so the request carries no session header.
    EXPECT_FALSE(request.hasHeader("sessionId"));

    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "注册成功");
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
    EXPECT_TRUE(LoginStore::hasLogin());
    // The stored id comes from the reply's sign-in, not from the form's "501".
    EXPECT_EQ(LoginStore::userId().toText(), "2001");
    EXPECT_EQ(LoginStore::downloadType().toText(), "pdf");
    pressAlertButton("确定");
    finishAnimations();
    EXPECT_TRUE(mainBoardShows(visibleScreen()));
    // The main screen is on top and the stack holds three screens in all.
    EXPECT_EQ(topStack()->viewControllers().size(), 3u);
}

TEST_F(SignupBoardTest, TheCodeSentIsTheSetting)
{
    // The setting made before the tap is the code the request carries.
    SignupCode::setCode("112233");
    openSignup();
    fill(std::nullopt, "pw", "pw");
    press("完 成");
    ASSERT_TRUE(waitForRequestsTo(kRegister, 1));
    // Resetting after the request is captured leaves the request untouched; an empty setting makes
    // code() return a fixed value, not an empty string.
    SignupCode::setCode("");
    EXPECT_EQ(requestsTo(kRegister).front().field("validCode"), "112233");
    EXPECT_EQ(SignupCode::code(), "907135");
}

TEST_F(SignupBoardTest, LocalChecksStopTheFormWithTheirTips)
{
    // One refusal: the three rows typed and the tip expected.
    struct Case {
        const char* phone;
        const char* password;
        const char* confirmation;
        const char* tip;
    };
    // Ten and twelve digits fail like an empty phone, so neither length passes. The last pair
    // differs only by a trailing space, so the passwords are compared exactly, untrimmed.
    const Case cases[] = {
        {"1380000000", "pw", "pw", "请输入正确的手机号码"},
        {"138000000001", "pw", "pw", "请输入正确的手机号码"},
        {"", "pw", "pw", "请输入正确的手机号码"},
        {"13800000000", "", "pw", "请输入密码"},
        {"13800000000", "pw", "", "请输入重复密码"},
        {"13800000000", "pw", "pw ", "两次密码输入不一致,请重新输入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + "|" + c.password + "|" + c.confirmation);
        // A fresh board per case with no phone in the user, so the phone row holds only what the
        // case types.
        openSignup("0", verifiedUser(Value()));
        fill(std::string(c.phone), c.password, c.confirmation);
        checkRefused(c.tip);
    }
}

// The emptiness check does not trim: a single space counts as a password and is sent unchanged.
TEST_F(SignupBoardTest, APasswordOfOneSpacePassesAsTyped)
{
    openSignup();
    fill(std::nullopt, " ", " ");
    press("完 成");
    ASSERT_TRUE(waitForRequestsTo(kRegister, 1));
    EXPECT_EQ(requestsTo(kRegister).front().field("password"), " ");
}

// For type "1" the phone row starts empty and the confirmation is not compared with the password.
// An empty confirmation, refused for type "0", is still sent, as an empty field rather than left
// out.
TEST_F(SignupBoardTest, SchoolsOfTypeOneStartEmptyAndSendAnyConfirmation)
{
    openSignup("1");
    EXPECT_EQ(field(0).text(), "");
    fill(std::string("13800000000"), "pw", "other");
    press("完 成");
    ASSERT_TRUE(waitForRequestsTo(kRegister, 1));
    EXPECT_EQ(requestsTo(kRegister).front().field("confirmPassword"), "other");
    EXPECT_EQ(alertMessage(), "注册成功");
    pressAlertButton("确定");

    openSignup("1");
    fill(std::string("13800000000"), "pw", "");
    press("完 成");
    ASSERT_TRUE(waitForRequestsTo(kRegister, 2));
    auto second = requestsTo(kRegister)[1];
    EXPECT_TRUE(second.hasField("confirmPassword"));
    EXPECT_EQ(second.field("confirmPassword"), "");
}

TEST_F(SignupBoardTest, APhoneThatIsNotTextLeavesTheFieldEmpty)
{
    // A phone given as a number, not text, is not shown at all.
    openSignup("0", verifiedUser(Value(13800000000LL)));
    EXPECT_EQ(field(0).text(), "");
}

TEST_F(SignupBoardTest, RefusalsAndFailuresStoreNothing)
{
    // One server outcome: the reply body, the tip expected and whether the network alert shows.
    struct Case {
        const char* name;
        Value body;   // absent: the connection drops
        const char* tip;
        bool alert;
    };
    // STATUS 1 shows ERRMSG as the tip. STATUS 2, STATUS 110 and ERRCODE 110 stay silent. STATUS 0
    // with no record and a dropped connection both bring the network alert.
    const Case cases[] = {
        {"status 1", Value::dict({{"STATUS", 1}, {"ERRMSG", "手机号已注册"}}), "手机号已注册", false},
        {"status 2", Value::dict({{"STATUS", 2}, {"ERRMSG", "无数据"}}), "", false},
        {"status 110", Value::dict({{"STATUS", 110}, {"ERRMSG", "登录超时"}}), "", false},
        {"errcode 110", Value::dict({{"STATUS", 1}, {"ERRCODE", 110}, {"ERRMSG", "登录超时"}}), "", false},
        {"no record", Value::dict({{"STATUS", 0}}), "", true},
        {"transport", Value(), "", true},
    };
    // requestsTo accumulates over the whole test, and each case sends twice, so this running total
    // is what each wait expects.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's script may answer; the previous case's would otherwise still apply.
        sim().http().clearScripts();
        if (c.body.isAbsent())
            sim().http().script(kRegister, schoolsim::SimScript::drop().always());
        else
            sim().http().script(kRegister, schoolsim::SimScript::replyWith(
                                               schoolsim::SimReply::json(JsonCodec::serialize(c.body))).always());
        openSignup();
        fill(std::nullopt, "pw", "pw");
        press("完 成");
        ASSERT_TRUE(waitForRequestsTo(kRegister, ++sent));
        if (c.alert) {
            ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        } else {
            pumpFor(150);
            EXPECT_EQ(shownAlert(), nullptr);
        }
        EXPECT_EQ(tipText(), c.tip);
        // Not just a false flag: no login value was written at all.
        EXPECT_FALSE(LoginStore::hasLoginValue());
        EXPECT_FALSE(LoginStore::ownRecord().isDict());
        EXPECT_EQ(visibleScreen()->className(), "SignupBoard");
        // The user may send again.
        press("完 成");
        ASSERT_TRUE(waitForRequestsTo(kRegister, ++sent));
        pumpFor(50);
        // The alert, if any, is dismissed so none covers the next case.
        if (shownAlert()) pressAlertButton("确定");
    }
}

TEST_F(SignupBoardTest, ASecondTapWhileSigningUpSendsNothing)
{
    // The server holds the first register request, keeping the board in its waiting state.
    stallThenReply(kRegister, Value::dict({{"STATUS", 1}, {"ERRMSG", "稍后再试"}}));
    openSignup();
    fill(std::nullopt, "pw", "pw");
    press("完 成");
    // Waiting until the server holds it makes the second press land while the request is under
    // way.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    press("完 成");
    pumpFor(100);
    EXPECT_EQ(requestsTo(kRegister).size(), 1u);

    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "稍后再试"; }));
    // Any outcome ends the wait: the next tap sends, and its success opens the main screen once.
    sim().http().clearScripts();
    // Two presses back to back: only the first sends, because the second finds its request still
    // open, so two requests are counted in total.
    press("完 成");
    press("完 成");
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    pumpFor(100);
    EXPECT_EQ(requestsTo(kRegister).size(), 2u);
    finishAnimations();
    EXPECT_TRUE(mainBoardShows(visibleScreen()));
    // The success pushed the main screen only once.
    EXPECT_EQ(topStack()->viewControllers().size(), 3u);
}

TEST_F(SignupBoardTest, ATapOutsideTheFieldsPutsTheKeyboardAway)
{
    openSignup();
    tap(field(1));
    ASSERT_TRUE(field(1).isEditing());
    // A point on the background above the keyboard, outside every field.
    tap(Point{5, 300});   // the background above the keyboard
    EXPECT_FALSE(field(1).isEditing());
}

}  // namespace
