// The sign-in and first-use requests, and those the main screen sends as the application starts.
#include "sweep/SweepFixture.h"

#include "login/LoginScreensTest.h"

#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "platform/ui/ViewQuery.h"

using namespace platform;

namespace {

class LoginSweep : public SweepFixture<LoginSweep, LoginScreensTest> {
public:
    using LoginScreensTest::kSchoolA;
    using LoginScreensTest::pickInChooser;
    using LoginScreensTest::pickSchool;
    using LoginScreensTest::pumpUntil;
    using LoginScreensTest::pushLogin;
    using LoginScreensTest::signIn;
    using LoginScreensTest::startApp;
    using LoginScreensTest::startOnVerify;
    using LoginScreensTest::tap;
    using LoginScreensTest::tapVerifyButton;
    using LoginScreensTest::type;
    using LoginScreensTest::visibleScreen;

    VerifyBoard* verify() const { return dynamic_cast<VerifyBoard*>(visibleScreen()); }
    bool inFront(const std::string& screenClass) const
    {
        return visibleScreen() && visibleScreen()->className() == screenClass;
    }

    // The verification screen with the school list come, its first school about to be picked.
    void reachVerify() { ASSERT_NE(startOnVerify(), nullptr); }
    // The school's three lists asked for; the others' replies handled before the faulted one
    // comes, so that none of them takes its tip away.
    void pickFirstSchool()
    {
        ASSERT_NE(verify(), nullptr);
        tap(*verify()->field(VerifyBoard::kFieldSchool));
        pickInChooser(kSchoolA);
        ASSERT_TRUE(pumpUntil([&] { return requestsTo(kSubjects).size() >= 2 && repliesHandled(); }));
    }
};

// The account screens pass 110 over in silence and show the standard handling otherwise; a
// failure leaves the screen where it was.
SweepShown accountScreen(LoginSweep& t, SweepFault fault, const std::string& screen)
{
    SweepShown shown = SweepShown::standard(fault, true, SweepShown::nothing());
    if (!sweepFaultReadsAsSuccess(fault))
        shown.also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
    return shown;
}

const std::vector<LoginSweep::Row>& loginRows()
{
    static const std::vector<LoginSweep::Row> rows{
        {
            .screen = "VerifyBoard",
            .path = "app/common/school_list.action",
            .trigger = [](LoginSweep& t) { t.startApp(); },
            .shows = [](LoginSweep& t, SweepFault fault) { return accountScreen(t, fault, "VerifyBoard"); },
        },
        {
            .screen = "VerifyBoard",
            .path = "app/common/get_academy_list.action",
            .reach = [](LoginSweep& t) { t.reachVerify(); },
            .trigger = [](LoginSweep& t) { t.pickFirstSchool(); },
            .shows = [](LoginSweep& t, SweepFault fault) { return accountScreen(t, fault, "VerifyBoard"); },
        },
        {
            // The two catalogues (main subjects and subjects) both meet the fault.
            .screen = "VerifyBoard",
            .path = "app/common/init_static.action",
            .reach = [](LoginSweep& t) { t.reachVerify(); },
            .trigger = [](LoginSweep& t) { t.pickFirstSchool(); },
            .shows = [](LoginSweep& t, SweepFault fault) { return accountScreen(t, fault, "VerifyBoard"); },
        },
        {
            .screen = "VerifyBoard",
            .path = "app/user/valid_user.action",
            .reach =
                [](LoginSweep& t) {
                    t.reachVerify();
                    t.pickSchool(*t.verify(), t.kSchoolA);
                    t.type(*t.verify()->field(VerifyBoard::kFieldStaffNumber), "1001");
                },
            .trigger = [](LoginSweep& t) { t.tapVerifyButton(*t.verify()); },
            .shows = [](LoginSweep& t, SweepFault fault) { return accountScreen(t, fault, "VerifyBoard"); },
        },
        {
            .screen = "LoginBoard",
            .path = "app/user/login.action",
            .reach =
                [](LoginSweep& t) {
                    t.reachVerify();
                    LoginBoard* login = t.pushLogin(Value::dict(
                        {{"validStatus", true}, {"id", "7"}, {"phone", "13800000007"}, {"userLevel", "2"}}));
                    t.type(*login->field(LoginBoard::kFieldPassword), "secret-1");
                },
            .trigger =
                [](LoginSweep& t) {
                    View* button = ViewQuery::findText(*t.visibleScreen()->view(), "登录");
                    ASSERT_NE(button, nullptr);
                    t.tap(*button);
                },
            // Long texts are a sign-in: the main screen comes, asking for its day. A record of
            // the wrong types is no usable one: nothing is stored and the network alert shows.
            .shows =
                [](LoginSweep& t, SweepFault fault) {
                    if (fault == SweepFault::LongTexts)
                        return SweepShown::anything().also("the main screen comes",
                                                           [&t] { return t.inFront("MainBoard"); });
                    if (fault == SweepFault::WrongTypes)
                        return SweepShown::networkAlert().also("no login is stored",
                                                               [] { return !LoginStore::hasLogin(); });
                    return accountScreen(t, fault, "LoginBoard").also("no login is stored",
                                                                      [] { return !LoginStore::hasLogin(); });
                },
        },
        {
            // The own record's refresh at launch, in the background.
            .screen = "AppDelegate",
            .path = "app/user/get_myself_user_info.action",
            .reach = [](LoginSweep& t) { t.signIn(); },
            .trigger = [](LoginSweep& t) { t.startApp(); },
            .shows =
                [](LoginSweep& t, SweepFault) {
                    return SweepShown::silent().also("the main screen stays in front",
                                                     [&t] { return t.inFront("MainBoard"); });
                },
        },
        {
            // The message poll the main screen starts at launch, in the background.
            .screen = "MessageRequest",
            .path = "app/common/get_all_msg.action",
            .reach = [](LoginSweep& t) { t.signIn(); },
            .trigger = [](LoginSweep& t) { t.startApp(); },
            .shows =
                [](LoginSweep& t, SweepFault) {
                    return SweepShown::silent().also("the main screen stays in front",
                                                     [&t] { return t.inFront("MainBoard"); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(LoginSweep, loginRows);

}  // namespace
