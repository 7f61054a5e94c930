/*
 * Drives a new teacher through first use on the real app against the simulator. The first test
 * picks a school, academy and subject, verifies, and signs in. It then checks the fields each
 * request carried, the order and tags the debug log shows, that the log holds neither the password
 * nor the session id, and the message poll's timing. Finally it restarts with the same data
 * folder. The second test verifies a person the simulator knows without an account and checks that
 * the sign-up receives that person and the chosen school.
 */
#include "login/LoginScreensTest.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "messaging/MessageRequest.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Window.h"
#include "views/login/SignupBoard.h"

#include <algorithm>

using namespace platform;

namespace {

class FirstUseTest : public LoginScreensTest {};

// A new teacher from an empty data folder to the main screen, then a restart.
TEST_F(FirstUseTest, ANewTeacherVerifiesSignsInAndARestartOpensOnTheMainScreen)
{
    // The debug log goes to stderr; capturing it from the start lets sentRequests read every
    // request line until GetCapturedStderr stops the capture.
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    // Pushed without animation: it has fully appeared before the clock moved at all.
    EXPECT_EQ(verify->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(verify->title(), "身份验证");
    EXPECT_TRUE(LoginStore::isTeacher());
    // The school list goes out with no form fields at all.
    EXPECT_EQ(requestsTo(kSchoolList).front().fields.size(), 0u);

    pickSchool(*verify, kSchoolB);
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSchool)->text(), "北郊电校");
    EXPECT_EQ(LoginStore::school()["schoolId"].toText(), kSchoolB);
    // Picking a school sends two requests to kSubjects, the priSubject and subject lists that
    // appear in the expected list below.
    ASSERT_TRUE(waitForRequestsTo(kSubjects, 2));
    pickAcademy(*verify, "12");
    EXPECT_EQ(verify->field(VerifyBoard::kFieldAcademy)->text(), "物理学院");
    confirmFirstSubject(*verify);
    EXPECT_EQ(verify->field(VerifyBoard::kFieldSubject)->text(), "语文");
    type(*verify->field(VerifyBoard::kFieldName), "张三");
    type(*verify->field(VerifyBoard::kFieldStaffNumber), "1001");
    tapVerifyButton(*verify);

    auto* login = dynamic_cast<LoginBoard*>(visibleScreen());
    // The sign-in appears only after the verification reply, so the screen in front is read again
    // on each turn until it is a LoginBoard.
    ASSERT_TRUE(pumpUntil([&] {
        login = dynamic_cast<LoginBoard*>(visibleScreen());
        return login != nullptr;
    }));
    auto verification = requestsTo(kVerify);
    ASSERT_EQ(verification.size(), 1u);
    // The staff number typed as "1001" goes out under the field name "phone".
    EXPECT_EQ(verification[0].fields, (schoolsim::SimFields{{"userType", "2"},
                                                            {"academyId", "12"},
                                                            {"name", "张三"},
                                                            {"priSubjectCode", "01"},
                                                            {"phone", "1001"},
                                                            {"snsStatus", "1"}}));
    // No session exists yet, so neither the verification nor the sign-in carries the header.
    EXPECT_FALSE(verification[0].hasHeader("sessionId"));
    advance(BoardStack::kPushDuration);
    EXPECT_EQ(login->title(), "登录");
    // The phone shown comes from the simulator's verification reply, not from anything typed.
    EXPECT_EQ(login->field(LoginBoard::kFieldPhone)->text(), "13800000007");

    type(*login->field(LoginBoard::kFieldPassword), "secret-1");
    View* signInButton = ViewQuery::findText(*login->view(), "登录");
    ASSERT_NE(signInButton, nullptr);
    tap(*signInButton);
    ASSERT_TRUE(pumpUntil([] { return LoginStore::hasLogin(); }));
    std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);

    auto signIn = requestsTo(kLogin);
    ASSERT_EQ(signIn.size(), 1u);
    // The comparison checks the field order as sent, not only the set of fields.
    EXPECT_EQ(signIn[0].fieldNames(),
              (std::vector<std::string>{"phone", "password", "verificationType", "verificationUrl", "userLevel"}));
    EXPECT_EQ(signIn[0].field("phone"), "13800000007");
    EXPECT_EQ(signIn[0].field("password"), "secret-1");
    EXPECT_EQ(signIn[0].field("verificationType"), "0");
    EXPECT_EQ(signIn[0].field("userLevel"), "2");
    EXPECT_FALSE(signIn[0].hasHeader("sessionId"));
    EXPECT_EQ(LoginStore::downloadType().toText(), "pdf");
    EXPECT_EQ(LoginStore::sessionId().toText(), "s-7");
    EXPECT_EQ(LoginStore::userId().toText(), "7");

    // The tags in the order sent: the list, the three lists of the school, the check, the sign-in.
    std::vector<std::pair<std::string, int>> expected{
        {kSchoolList, 9527},
        {kAcademies, 9528},
        {"app/common/init_static.action?dictType=priSubject", 9530},
        {"app/common/init_static.action?dictType=subject", 9531},
        {kVerify, 9529},
        {kLogin, 9527},
    };
    // The main screen's own requests are not the first use's.
    auto sent = sentRequests(log);
    // Drops every logged request whose path, query included, matches no expected entry; the
    // init_static entries therefore match only with their dictType.
    std::erase_if(sent, [&](const auto& request) {
        return std::none_of(expected.begin(), expected.end(), [&](const auto& e) { return e.first == request.first; });
    });
    EXPECT_EQ(sent, expected) << log;
    EXPECT_EQ(log.find("secret-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("s-7"), std::string::npos) << log;

    advance(BoardStack::kPushDuration);
    EXPECT_EQ(visibleScreen(), MainBoard::sharedInstance().get());
    EXPECT_TRUE(MainBoard::sharedInstance()->isVisible());
    EXPECT_EQ(findText("登录"), nullptr) << "the timetable's bar offers no way back to the sign-in";
    // A poll that is still out makes the next tick pass, so each one is answered first.
    auto pollAnswered = [] { return !MessageRequest::sharedInstance()->isRequest(); };
    ASSERT_TRUE(waitForRequestsTo(kPoll, 1));
    ASSERT_TRUE(pumpUntil(pollAnswered));
    EXPECT_EQ(requestsTo(kPoll).size(), 1u);
    // Advancing 19 sends no new poll and 1 more sends the second, so consecutive polls are 20 of
    // advance's units apart; the third poll confirms it.
    advance(19);
    pumpFor(100);
    EXPECT_EQ(requestsTo(kPoll).size(), 1u);
    advance(1);
    ASSERT_TRUE(waitForRequestsTo(kPoll, 2));
    ASSERT_TRUE(pumpUntil(pollAnswered));
    advance(20);
    ASSERT_TRUE(waitForRequestsTo(kPoll, 3));
    EXPECT_EQ(requestsTo(kPoll).size(), 3u);
    // From the bottom: the role choice, the verification, the sign-in, the main screen.
    auto* stack = topStack();
    ASSERT_NE(stack, nullptr);
    // Four controllers on the stack, with the role choice at the bottom, show that the main screen
    // was pushed on top rather than replacing the stack.
    ASSERT_EQ(stack->viewControllers().size(), 4u);
    EXPECT_EQ(stack->viewControllers()[0]->className(), "ChooseRulerBoard");

    shutDown();
    // The restart keeps the data folder, so the stored login opens the main screen directly, and
    // its refresh request carries the stored session id.
    startApp();
    EXPECT_EQ(visibleScreen(), MainBoard::sharedInstance().get());
    ASSERT_TRUE(waitForRequestsTo(kRefresh, 1));
    EXPECT_EQ(requestsTo(kRefresh).back().header("sessionId"), "s-7");
}

TEST_F(FirstUseTest, APersonWithoutAnAccountIsSentToTheSignUp)
{
    VerifyBoard* verify = startOnVerify();
    ASSERT_NE(verify, nullptr);
    pickSchool(*verify, kSchoolA);
    // At the first sample school the simulator answers staff number "1002" with a person who has
    // no account.
    type(*verify->field(VerifyBoard::kFieldStaffNumber), "1002");
    tapVerifyButton(*verify);
    ASSERT_TRUE(pumpUntil([&] { return visibleScreen() && visibleScreen()->className() == "SignupBoard"; }));
    EXPECT_FALSE(LoginStore::hasLogin());
    // The sign-up builds its request on the verified person and the chosen school.
    auto* signup = dynamic_cast<SignupBoard*>(visibleScreen());
    ASSERT_NE(signup, nullptr);
    EXPECT_FALSE(signup->dictUser()["validStatus"].toBool());
    // The simulator's reply still carries an id for this person, and the sign-up receives it.
    EXPECT_FALSE(signup->dictUser()["id"].toText().empty());
    EXPECT_EQ(signup->dictSchool()["schoolId"].toText(), LoginStore::school()["schoolId"].toText());
    EXPECT_FALSE(signup->dictSchool()["schoolServiceURL"].toText().empty());
}

}  // namespace
