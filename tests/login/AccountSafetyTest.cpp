/*
 * Tests three account screens against the school simulator: the account-safety screen, the
 * password change and the phone change with its SMS code countdown. The safety screen shows the
 * stored number and opens the other two. Each fixture starts from the signed-in teacher of
 * AccountScreenHarness. The password fixture wraps its screen in Counted, so a test can wait for
 * replies that show nothing. Tests fill fields, tap buttons by their text, and script, stall or
 * drop the simulator's replies. They then check the requests sent, the tips and alerts shown, the
 * stored login record and which screen is in front.
 */
#include "login/AccountScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/View.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/ChangePasswordBoard.h"
#include "views/login/ChangePhoneBoard.h"
#include "views/login/SmsSign.h"

using namespace platform;

namespace {

constexpr const char* kPasswordPath = "app/user/upd_user_pwd.action";
constexpr const char* kSmsPath = "app/user/send_sms.action";
constexpr const char* kResetPhonePath = "app/user/reset_phone.action";
constexpr const char* kNewPhone = "13912345678";

// A reply with STATUS 0 and empty error fields. It serves as the simulator's acceptance of a code
// request or a phone change.
const Value kAccepted = Value::dict({{"STATUS", 0}, {"ERRCODE", ""}, {"ERRMSG", ""}});

// ---- account safety ----

class AccountSafeBoardTest : public AccountScreenHarness {};

TEST_F(AccountSafeBoardTest, ShowsTheNumberAndOpensBothChanges)
{
    open<AccountSafeBoard>();
    EXPECT_EQ(visibleScreen()->title(), "账号与安全");
    View* number = viewWithText(kPhone);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->screenFrame().y, 64 + 10);
    // The number's row takes no touches.
    tap(*number);
    EXPECT_EQ(visibleScreen()->className(), "AccountSafeBoard");

    tapText("更改手机号");
    // Advancing past the push lets visibleScreen report the new board. tapBack runs out the pop
    // the same way.
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "ChangePhoneBoard");
    EXPECT_EQ(visibleScreen()->title(), "更换手机号");
    tapBack();
    tapText("修改密码");
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen()->className(), "ChangePasswordBoard");
    EXPECT_EQ(visibleScreen()->title(), "修改密码");
    tapBack();
    EXPECT_EQ(visibleScreen()->className(), "AccountSafeBoard");
}

// ---- password change ----

class ChangePasswordBoardTest : public AccountScreenHarness {
protected:
    void SetUp() override
    {
        AccountScreenHarness::SetUp();
        board = open<Counted<ChangePasswordBoard>>();
    }
    void fill(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation)
    {
        // The pointers let one loop walk the three strings in field order: old, new, confirmation.
        const std::string* texts[] = {&oldPassword, &newPassword, &confirmation};
        for (int i = 0; i < 3; ++i) {
            // Each field is cleared first, so text from an earlier case does not join the new one.
            // An empty string is left cleared rather than typed.
            board->field[i]->setText("");
            if (!texts[i]->empty()) type(*board->field[i], *texts[i]);
        }
    }
    std::shared_ptr<Counted<ChangePasswordBoard>> board;
};

TEST_F(ChangePasswordBoardTest, EachMissingOrDifferingPasswordHasItsTipAndNothingIsSent)
{
    struct Case {
        const char *oldPassword, *newPassword, *confirmation, *tip;
    };
    // The cases follow the board's checking order: a blank old password reports its tip even when
    // the others are set. Text made only of spaces or tabs counts as missing.
    for (const Case& c : {Case{"", "new1", "new1", "请输入旧密码"}, Case{" \t", "new1", "new1", "请输入旧密码"},
                          Case{"old", "", "new1", "请输入新密码"}, Case{"old", "   ", "new1", "请输入新密码"},
                          Case{"old", "new1", "", "请输入确认密码"}, Case{"old", "new1", "new2", "两次密码输入不一致"}}) {
        SCOPED_TRACE(c.tip);
        fill(c.oldPassword, c.newPassword, c.confirmation);
        tapText("确 定");
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Failure);
        // The tip must close before the next case taps, or that tap would not reach the screen.
        letTipClose();
    }
    // pumpFor lets any request still on its way reach the simulator before the test checks that
    // none went to the password path.
    pumpFor();
    EXPECT_TRUE(requestsTo(kPasswordPath).empty());
}

TEST_F(ChangePasswordBoardTest, TheTrimmedPasswordsAreSentAndSuccessClosesWithAnAlert)
{
    // Spaces around the old and new passwords are trimmed before sending. The confirmation, typed
    // without spaces, still matches the trimmed new password.
    fill(" old ", "  new1 ", "new1");
    tapText("确 定");
    // handled rises once the reply has either succeeded or failed, which is when the request and
    // the alert can be read.
    ASSERT_TRUE(pumpUntil([&] { return board->handled == 1; }));
    auto request = lastRequestTo(kPasswordPath);
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"id", "oldPassword", "newPassword", "confirmPwd"}));
    EXPECT_EQ(request.field("id"), kUserId);
    EXPECT_EQ(request.field("oldPassword"), "old");
    EXPECT_EQ(request.field("newPassword"), "new1");
    EXPECT_EQ(request.field("confirmPwd"), "new1");
    EXPECT_EQ(request.header("sessionId"), kSessionId);
    EXPECT_EQ(alertMessage(), "修改密码成功");
    // After the success alert, the password screen pops back to the first screen.
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), firstScreen());
}

TEST_F(ChangePasswordBoardTest, RefusalsShowTheServersWordsNoDataIncludedExcept110)
{
    struct Case {
        const char* body;
        const char* tip;
    };
    fill("old", "new1", "new1");
    // STATUS 110 and ERRCODE 110 both silence the tip, while other refusals show ERRMSG. In every
    // case no alert shows and the screen stays.
    for (const Case& c : {Case{R"({"STATUS":1,"ERRMSG":"旧密码错误"})", "旧密码错误"},
                          Case{R"({"STATUS":2,"ERRMSG":"用户不存在"})", "用户不存在"},
                          Case{R"({"STATUS":110,"ERRMSG":"会话过期"})", ""},
                          Case{R"({"STATUS":3,"ERRCODE":110,"ERRMSG":"会话过期"})", ""}}) {
        SCOPED_TRACE(c.body);
        sim().http().script(kPasswordPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(c.body)));
        // The count is recorded before each tap, so the loop waits for exactly this case's reply.
        int before = board->handled;
        tapText("确 定");
        ASSERT_TRUE(pumpUntil([&] { return board->handled == before + 1; }));
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(visibleScreen(), board.get());
        letTipClose();
    }
}

TEST_F(ChangePasswordBoardTest, ALostConnectionShowsNothing)
{
    // The simulator drops the connection instead of replying. The board still counts the request
    // as handled and shows no tip and no alert.
    dropConnection(kPasswordPath);
    fill("old", "new1", "new1");
    tapText("确 定");
    ASSERT_TRUE(pumpUntil([&] { return board->handled == 1; }));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(visibleScreen(), board.get());
}

// ---- phone change ----

class ChangePhoneBoardTest : public AccountScreenHarness {
protected:
    void SetUp() override
    {
        AccountScreenHarness::SetUp();
        safety = open<AccountSafeBoard>();
        tapText("更改手机号");
        advance(BoardStack::kPushDuration);
        // The phone screen is opened through the safety screen and then taken from the stack. It
        // therefore sits above AccountSafeBoard and pops back to it.
        board = std::dynamic_pointer_cast<ChangePhoneBoard>(topStack()->viewControllers().back());
        ASSERT_NE(board, nullptr);
    }
    // The fields by index: 0 is the password, 1 the phone and 2 the code.
    SignalTextField& password() const { return *board->field[0]; }
    SignalTextField& phone() const { return *board->field[1]; }
    SignalTextField& code() const { return *board->field[2]; }
    // The countdown label reads "60" when idle, as the tests below check.
    std::string shownCount() const { return board->time->text(); }

    // A code asked for and granted; the countdown has not moved yet.
    void getCode()
    {
        // The requests are counted before the tap, so waiting for one more also works when getCode
        // runs a second time in a test.
        size_t sent = requestsTo(kSmsPath).size();
        reply(kSmsPath, kAccepted);
        tapText("获取验证码");
        ASSERT_TRUE(waitForRequestsTo(kSmsPath, sent + 1));
        // When the success tip shows, the label still reads 60; each second after that lowers it
        // by one.
        ASSERT_TRUE(pumpUntil([&] { return tipText() == "验证码发送成功"; }));
    }

    std::shared_ptr<AccountSafeBoard> safety;
    std::shared_ptr<ChangePhoneBoard> board;
};

TEST_F(ChangePhoneBoardTest, TheCodeRequestCarriesNumberTypeAndSignatureOnly)
{
    type(phone(), kNewPhone);
    getCode();
    auto request = lastRequestTo(kSmsPath);
    // Exactly these three fields go out, and no sessionId header. The sign is SmsSign::sign over
    // the number.
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"phone", "smsType", "sign"}));
    EXPECT_EQ(request.field("phone"), kNewPhone);
    EXPECT_EQ(request.field("smsType"), "3");
    EXPECT_EQ(request.field("sign"), SmsSign::sign(kNewPhone));
    EXPECT_FALSE(request.hasHeader("sessionId"));
    // A granted code shows as a Message tip, while refusals show as Failure.
    EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Message);
}

TEST_F(ChangePhoneBoardTest, TheCountdownRunsFrom59To0ThenShows60AndOnlyThenSendsAgain)
{
    type(phone(), kNewPhone);
    getCode();
    EXPECT_EQ(shownCount(), "60");
    // Trace: the first advance shows 59 and the 60th shows 0. At 30, a tap sends nothing and the
    // request count stays 1.
    for (int shown = 59; shown >= 0; --shown) {
        advance(1);
        ASSERT_EQ(shownCount(), std::to_string(shown));
        if (shown == 30) {
            tapText("获取验证码");
            pumpFor();
            EXPECT_EQ(requestsTo(kSmsPath).size(), 1u) << "no new code while counting";
        }
    }
    // The 61st second returns the label to 60, and count() reads 60 again.
    advance(1);
    EXPECT_EQ(shownCount(), "60");
    EXPECT_EQ(board->count(), 60);
    // Five more seconds leave 60, so the countdown has stopped rather than wrapped round.
    advance(5);
    EXPECT_EQ(shownCount(), "60");
    getCode();
    EXPECT_EQ(requestsTo(kSmsPath).size(), 2u);
}

TEST_F(ChangePhoneBoardTest, ASecondTapWhileTheCodeIsOnItsWaySendsNothing)
{
    type(phone(), kNewPhone);
    // The first code reply is held, so the second tap lands while the request is still open.
    stallReply(kSmsPath, kAccepted);
    tapText("获取验证码");
    ASSERT_TRUE(waitForRequestsTo(kSmsPath, 1));
    tapText("获取验证码");
    pumpFor();
    EXPECT_EQ(requestsTo(kSmsPath).size(), 1u);
    releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "验证码发送成功"; }));
    // One chain of steps: one second a step.
    advance(1);
    // Had the second tap started a second chain of steps, the label would drop by two each second.
    EXPECT_EQ(shownCount(), "59");
    advance(1);
    EXPECT_EQ(shownCount(), "58");
}

TEST_F(ChangePhoneBoardTest, ARefusedCodeLetsTheNextTapAskAgain)
{
    type(phone(), kNewPhone);
    reply(kSmsPath, Value::dict({{"STATUS", 110}, {"ERRMSG", "发送太频繁"}}));
    tapText("获取验证码");
    // Only ERRCODE 110 passes in silence here.
    ASSERT_TRUE(pumpUntil([&] { return tipText() == "发送太频繁"; }));
    EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Failure);
    letTipClose();
    // ERRCODE 110 shows nothing. pumpFor(300) gives that reply time to land before the next tap.
    reply(kSmsPath, Value::dict({{"STATUS", 1}, {"ERRCODE", 110}, {"ERRMSG", "会话过期"}}));
    tapText("获取验证码");
    ASSERT_TRUE(waitForRequestsTo(kSmsPath, 2));
    pumpFor(300);
    // A dropped connection also shows nothing. Afterwards the label is still 60 and a granted code
    // still works, so neither failure started the countdown or blocked the button.
    dropConnection(kSmsPath);
    tapText("获取验证码");
    ASSERT_TRUE(waitForRequestsTo(kSmsPath, 3));
    pumpFor(300);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(shownCount(), "60");
    getCode();
}

TEST_F(ChangePhoneBoardTest, ANumberOtherThanElevenDigitsIsRefusedOnBothButtons)
{
    // A ten-digit number and an empty one are each tried with the password and code filled, so
    // only the number can cause the tip.
    for (const char* number : {"1391234567", ""}) {
        SCOPED_TRACE(number);
        phone().setText("");
        if (*number) type(phone(), number);
        type(password(), "pw");
        type(code(), "1234");
        for (const char* button : {"获取验证码", "完 成"}) {
            tapText(button);
            EXPECT_EQ(tipText(), "请输入正确的手机号码") << button;
            letTipClose();
        }
        password().setText("");
        code().setText("");
    }
    // The field takes no twelfth digit.
    phone().setText("");
    type(phone(), "139123456789");
    EXPECT_EQ(phone().text(), "13912345678");
    pumpFor();
    EXPECT_TRUE(requestsTo(kSmsPath).empty());
    EXPECT_TRUE(requestsTo(kResetPhonePath).empty());
}

TEST_F(ChangePhoneBoardTest, TheChangeChecksPasswordThenCode)
{
    type(phone(), kNewPhone);
    tapText("完 成");
    EXPECT_EQ(tipText(), "请输入原密码");
    letTipClose();
    // A single space counts as a password here, so the check moves on to the code. The missing
    // code shows as a Message tip, not a Failure.
    type(password(), " ");
    tapText("完 成");
    EXPECT_EQ(tipText(), "请输入验证码");
    EXPECT_EQ(ToastCenter::shared().kind(), ToastCenter::Kind::Message);
    letTipClose();
    pumpFor();
    EXPECT_TRUE(requestsTo(kResetPhonePath).empty());
}

TEST_F(ChangePhoneBoardTest, AnAcceptedChangeStoresOnlyTheNumberItSent)
{
    Value before = storedRecord();
    type(password(), " pw");
    type(phone(), kNewPhone);
    type(code(), "4321");
    // The reply is stalled so that the phone field can be changed after the request has left.
    stallReply(kResetPhonePath, kAccepted);
    tapText("完 成");
    ASSERT_TRUE(waitForRequestsTo(kResetPhonePath, 1));
    // Typed over while the reply is on its way: the number sent is the one stored.
    phone().setText("13700000000");
    releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));

    auto request = lastRequestTo(kResetPhonePath);
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"phone", "id", "password", "validCode"}));
    EXPECT_EQ(request.field("phone"), kNewPhone);
    EXPECT_EQ(request.field("id"), kUserId);
    // The password goes out untrimmed, leading space included.
    EXPECT_EQ(request.field("password"), " pw");
    EXPECT_EQ(request.field("validCode"), "4321");
    EXPECT_EQ(request.header("sessionId"), kSessionId);

    EXPECT_EQ(alertMessage(), "更改手机号成功");
    Value after = storedRecord();
    EXPECT_EQ(after["phone"].toText(), kNewPhone);
    // The phone is set back to the old number and the whole record compared, which shows the
    // change touched only the phone field.
    after.set("phone", Value(kPhone));
    EXPECT_EQ(after, before) << "every other field stays";

    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), safety.get());
    // The safety screen in front now shows the new number.
    EXPECT_NE(viewWithText(kNewPhone), nullptr);
}

TEST_F(ChangePhoneBoardTest, RefusalsAndRepliesThatAreNoObjectLeaveTheStoredNumber)
{
    struct Case {
        const char* body;
        const char* tip;
    };
    type(password(), "pw");
    type(phone(), kNewPhone);
    type(code(), "4321");
    size_t sent = 0;
    for (const Case& c : {Case{R"({"STATUS":1,"ERRMSG":"验证码错误"})", "验证码错误"},
                          Case{R"({"STATUS":2,"ERRMSG":"号码已被占用"})", "号码已被占用"},
                          Case{R"({"STATUS":1,"ERRCODE":110,"ERRMSG":"会话过期"})", ""},
                          Case{"<html>busy</html>", ""}, Case{R"([{"STATUS":0}])", ""}}) {
        SCOPED_TRACE(c.body);
        // Every body goes out as text/html. Refusals with ERRMSG still show it, while ERRCODE 110,
        // an HTML page and a JSON array show no tip. None of the cases changes the stored number.
        sim().http().script(kResetPhonePath,
                            schoolsim::SimScript::replyWith(schoolsim::SimReply::text(c.body, "text/html")));
        tapText("完 成");
        // sent rises by one per case, since each case sends one request.
        ASSERT_TRUE(waitForRequestsTo(kResetPhonePath, ++sent));
        pumpFor();
        EXPECT_EQ(tipText(), c.tip);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(storedRecord()["phone"].toText(), kPhone);
        EXPECT_EQ(visibleScreen(), board.get());
        letTipClose();
    }
}

TEST_F(ChangePhoneBoardTest, TheCountdownEndsWithTheScreen)
{
    type(phone(), kNewPhone);
    getCode();
    advance(3);
    EXPECT_EQ(shownCount(), "57");
    std::weak_ptr<ChangePhoneBoard> gone = board;
    // Once the test's pointer is reset, only the stack owns the screen. Whether it expires after
    // the pop then depends on what the countdown still holds.
    board.reset();
    letTipClose();
    tapBack();
    EXPECT_TRUE(gone.expired()) << "a pending step keeps no screen alive";
    // Seventy seconds let any step of the old countdown that was still queued come due after the
    // screen is gone.
    advance(70);

    // A new screen starts ready.
    tapText("更改手机号");
    advance(BoardStack::kPushDuration);
    board = std::dynamic_pointer_cast<ChangePhoneBoard>(topStack()->viewControllers().back());
    ASSERT_NE(board, nullptr);
    // The new screen's label starts at 60, and its code request makes two in total.
    EXPECT_EQ(shownCount(), "60");
    type(phone(), kNewPhone);
    getCode();
    EXPECT_EQ(requestsTo(kSmsPath).size(), 2u);
}

}  // namespace
