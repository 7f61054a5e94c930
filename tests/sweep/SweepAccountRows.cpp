// The account requests (sign-up, password and phone changes, privacy, appeal, feedback), the
// people and note screens, and the checks the main screen makes.
#include "sweep/SweepFixture.h"

#include "campus/CampusHarness.h"

#include "core/BaseBoard.h"
#include "core/LoginStore.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/AppealBoard.h"
#include "views/login/ChangePasswordBoard.h"
#include "views/login/ChangePhoneBoard.h"
#include "views/login/FindPasswordBoard.h"
#include "views/login/PrivacySettingBoard.h"
#include "views/login/ResetPasswordBoard.h"
#include "views/login/SignupBoard.h"

#include <algorithm>

using namespace platform;

namespace {

class AccountSweep : public SweepFixture<AccountSweep, CampusHarness> {
public:
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kNewPhone = "13912345678";

    using CampusHarness::advance;
    using CampusHarness::pumpUntil;
    using CampusHarness::repliesHandled;
    using CampusHarness::requestsTo;
    using CampusHarness::tap;
    using CampusHarness::topStack;
    using CampusHarness::tapText;
    using CampusHarness::type;
    using CampusHarness::visibleScreen;

    void SetUp() override
    {
        CampusHarness::SetUp();
        LoginStore::setSchool(school());
        LoginStore::replaceOwnRecord(Value::dict({{"id", kUserId},
                                                  {"sessionId", kSessionId},
                                                  {"phone", kPhone},
                                                  {"nickName", "张老师"},
                                                  {"friendAuth", "1"},
                                                  {"searchAuth", "0"},
                                                  {"noteAuth", "1"}}));
    }

    // The simulator as a school whose accounts are verified by the school itself.
    Value school()
    {
        return Value::dict({{"schoolId", "1001"},
                            {"schoolName", "示范实验学校"},
                            {"schoolServiceURL", sim().baseUrl()},
                            {"verificationType", "0"},
                            {"verificationUrl", "http://verify.example/"}});
    }

    // The screen pushed over a first screen, as its opener pushes it, the push finished.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        BoardStack* stack = showScreen(make<BaseBoard>());
        stack->push(screen, false);
        finishMove();
        return screen;
    }
    template <class Screen>
    std::shared_ptr<Screen> open()
    {
        return open(make<Screen>());
    }
    // Shorter than a second, so that countdowns do not move.
    void finishMove()
    {
        advance(BoardStack::kPushDuration + 0.05);
        Window::layoutAll();
    }

    // The text fields of the screen in front, top to bottom.
    TextField& field(size_t index) const
    {
        std::vector<TextField*> found;
        for (View* view : ViewQuery::allOfClass(*visibleScreen()->view(), "TextField"))
            found.push_back(static_cast<TextField*>(view));
        std::sort(found.begin(), found.end(), [](TextField* a, TextField* b) {
            Rect ra = a->screenFrame(), rb = b->screenFrame();
            return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
        });
        if (index >= found.size()) throw std::out_of_range("the screen has no text field " + std::to_string(index));
        return *found[index];
    }
    // Taps a view with this text once a message tip (whose mask swallows taps) has closed.
    void press(const std::string& text)
    {
        if (ToastCenter::shared().isShowing()) advance(ToastCenter::kCloseAfter + 0.1);
        Window::layoutAll();
        tapText(text);
    }

    bool inFront(const std::string& screenClass) const
    {
        return visibleScreen() && visibleScreen()->className() == screenClass;
    }
    bool phoneKept() const { return LoginStore::ownRecord()["phone"].toText() == kPhone; }

    // The phone change, opened from account safety.
    void openChangePhone()
    {
        open<AccountSafeBoard>();
        tapText("更改手机号");
        finishMove();
        ASSERT_TRUE(inFront("ChangePhoneBoard"));
    }
};

// How a screen's reply rules show each fault: a failed request alerts, shows nothing, or
// shows nothing for a lost transfer only (a reply that is no JSON object still alerts);
// `STATUS` 2 shows its `ERRMSG` or nothing; 110 passes in silence or shows its `ERRMSG`. A
// failure leaves the screen in front.
struct Handling {
    enum class OnFailure { Alert, Silent, SilentTransport };
    OnFailure failure = OnFailure::Alert;
    bool noDataTip = false;
    bool passes110 = true;
};

bool transportFailure(SweepFault fault)
{
    return fault == SweepFault::Dropped || fault == SweepFault::Stalled || fault == SweepFault::Status500Html;
}

SweepShown failedRequest(SweepFault fault, Handling::OnFailure failure)
{
    using OnFailure = Handling::OnFailure;
    bool silent = failure == OnFailure::Silent || (failure == OnFailure::SilentTransport && transportFailure(fault));
    return silent ? SweepShown::nothing() : SweepShown::networkAlert();
}

SweepShown handled(AccountSweep& t, SweepFault fault, Handling rules, const std::string& screen,
                   SweepShown onSuccess = SweepShown::anything())
{
    if (sweepFaultReadsAsSuccess(fault)) return onSuccess;
    SweepShown shown = SweepShown::nothing();
    if (sweepFaultFailsTheRequest(fault))
        shown = failedRequest(fault, rules.failure);
    else if (fault == SweepFault::Status2)
        shown = rules.noDataTip ? SweepShown::tip(FaultyReplies::kNoDataMessage) : SweepShown::nothing();
    else if (fault != SweepFault::Status110 || !rules.passes110)
        shown = SweepShown::errorTip();
    shown.also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
    return shown;
}

// The account-settings changes take `STATUS` 2 as a refusal and pass 110 over.
constexpr Handling kSettingsChange{.noDataTip = true};
// The password recovery stays silent on a lost transfer and shows every refusal.
constexpr Handling kRecovery{.failure = Handling::OnFailure::SilentTransport, .noDataTip = true, .passes110 = false};

const std::vector<AccountSweep::Row>& accountRows()
{
    static const std::vector<AccountSweep::Row> rows{
        {
            .screen = "AppealBoard",
            .path = "app/user/add_appeal.action",
            .reach =
                [](AccountSweep& t) {
                    LoginStore::setHasLogin(false);
                    auto board = make<AppealBoard>();
                    board->setStrPhone("13900000001");
                    board->setStrUid("42");
                    t.open(board);
                    t.type(*board->textView[1], "号码被他人占用");
                },
            .trigger = [](AccountSweep& t) { t.tapText("确定申诉"); },
            .shows = [](AccountSweep& t, SweepFault fault) { return handled(t, fault, {}, "AppealBoard"); },
        },
        {
            .screen = "SignupBoard",
            .path = "app/user/register.action",
            .reach =
                [](AccountSweep& t) {
                    LoginStore::setHasLogin(false);
                    LoginStore::replaceOwnRecord(Value::dict());
                    auto board = make<SignupBoard>();
                    board->setDictUser(Value::dict({{"id", "501"},
                                                    {"validStr", "v-501"},
                                                    {"userLevel", "2"},
                                                    {"userName", "王芳"},
                                                    {"phone", "13800000000"}}));
                    board->setDictSchool(t.school());
                    t.open(board);
                    t.type(t.field(1), "pw 1");
                    t.type(t.field(2), "pw 1");
                },
            .trigger = [](AccountSweep& t) { t.press("完 成"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    // Long texts are a sign-up; a record of the wrong types is none.
                    if (fault == SweepFault::LongTexts) return SweepShown::anything();
                    SweepShown shown = fault == SweepFault::WrongTypes ? SweepShown::networkAlert()
                                                                       : handled(t, fault, {}, "SignupBoard");
                    return shown.also("no login is stored", [] { return !LoginStore::hasLogin(); });
                },
        },
        {
            .screen = "ChangePhoneBoard",
            .path = "app/user/send_sms.action",
            .reach =
                [](AccountSweep& t) {
                    t.openChangePhone();
                    t.type(t.field(1), t.kNewPhone);
                },
            .trigger = [](AccountSweep& t) { t.tapText("获取验证码"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.failure = Handling::OnFailure::Silent, .noDataTip = true, .passes110 = false},
                                   "ChangePhoneBoard");
                },
        },
        {
            .screen = "ChangePhoneBoard",
            .path = "app/user/reset_phone.action",
            .reach =
                [](AccountSweep& t) {
                    t.openChangePhone();
                    t.type(t.field(0), "pw");
                    t.type(t.field(1), t.kNewPhone);
                    t.type(t.field(2), "4321");
                },
            .trigger = [](AccountSweep& t) { t.tapText("完 成"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.failure = Handling::OnFailure::Silent, .noDataTip = true, .passes110 = false},
                                   "ChangePhoneBoard")
                        .also("the stored number stays", [&t, fault] {
                            return sweepFaultReadsAsSuccess(fault) || t.phoneKept();
                        });
                },
        },
        {
            .screen = "ChangePasswordBoard",
            .path = "app/user/upd_user_pwd.action",
            .reach =
                [](AccountSweep& t) {
                    t.open<ChangePasswordBoard>();
                    t.type(t.field(0), "old");
                    t.type(t.field(1), "new1");
                    t.type(t.field(2), "new1");
                },
            .trigger = [](AccountSweep& t) { t.tapText("确 定"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.failure = Handling::OnFailure::Silent, .noDataTip = true, .passes110 = true},
                                   "ChangePasswordBoard");
                },
        },
        {
            .screen = "PrivacySettingBoard",
            .path = "app/user/upd_user_auth.action",
            .reach =
                [](AccountSweep& t) {
                    t.open<PrivacySettingBoard>();
                },
            .trigger =
                [](AccountSweep& t) {
                    Button* done = t.topStack()->naviBar()->rightButton();
                    ASSERT_NE(done, nullptr);
                    t.tap(*done);
                },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kSettingsChange, "PrivacySettingBoard");
                },
        },
        {
            // The code screen asks for its code as it opens.
            .screen = "EnterCodeBoard",
            .path = "app/user/send_sms.action",
            .reach =
                [](AccountSweep& t) {
                    LoginStore::setHasLogin(false);
                    auto board = make<FindPasswordBoard>();
                    board->setStrPhone(t.kPhone);
                    t.open(board);
                },
            .trigger = [](AccountSweep& t) { t.press("提 交"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kRecovery, "EnterCodeBoard");
                },
        },
        {
            .screen = "EnterCodeBoard",
            .path = "app/user/valid_sms.action",
            .reach =
                [](AccountSweep& t) {
                    LoginStore::setHasLogin(false);
                    auto board = make<FindPasswordBoard>();
                    board->setStrPhone(t.kPhone);
                    t.open(board);
                    t.press("提 交");
                    t.finishMove();
                    ASSERT_TRUE(t.pumpUntil([&] { return !t.requestsTo("app/user/send_sms.action").empty() &&
                                                         t.repliesHandled(); }));
                    t.field(0).setText("1234");
                },
            .trigger = [](AccountSweep& t) { t.press("下一步"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kRecovery, "EnterCodeBoard");
                },
        },
        {
            .screen = "ResetPasswordBoard",
            .path = "app/user/reset_pwd.action",
            .reach =
                [](AccountSweep& t) {
                    LoginStore::setHasLogin(false);
                    auto board = make<ResetPasswordBoard>();
                    board->setStrPhone(t.kPhone);
                    board->setStrCode("1234");
                    t.open(board);
                    t.type(t.field(0), "newpw");
                    t.type(t.field(1), "newpw");
                },
            .trigger = [](AccountSweep& t) { t.press("确 定"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.failure = Handling::OnFailure::SilentTransport, .noDataTip = true},
                                   "ResetPasswordBoard");
                },
        },
    };
    return rows;
}

SWEEP_ROWS(AccountSweep, accountRows);

}  // namespace
