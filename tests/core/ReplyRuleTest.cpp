// One rule for every owner of a school-server request: a reply that is not a JSON object (here a
// proxy's HTML page sent with status 200) is a failed request, never `STATUS` 0. Each owner
// that acts on `STATUS` 0 shows its own failure handling and stores nothing.
#include "login/AccountScreenHarness.h"
#include "login/LoginScreensTest.h"

#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "campus/chooseBuildingAndFloor.h"
#include "core/shell/AppDelegate.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/CoreSimTest.h"
#include "core/DataUtils.h"
#include "core/shell/MainBoard.h"
#include "core/MessageStatusBar.h"
#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "core/SingalLetonButton.h"
#include "messaging/MessageRequest.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalSwitch.h"
#include "platform/ui/SignalTextField.h"
#include "platform/ui/TabRouter.h"
#include "timetable/ClassRoomBoard.h"
#include "views/login/ChangePhoneBoard.h"
#include "views/login/PrivacySettingBoard.h"

#include <ostream>

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Served as the reply on each owner's path; the rule under test says it must count as a failed
// request.
constexpr const char* kHtmlPage =
    "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>";
// Paths for the timetable-day, privacy-settings and phone-change owners.
constexpr const char* kTeacherDay = "app/course/get_teacher_course_sched.action";
constexpr const char* kPrivacy = "app/user/upd_user_auth.action";
constexpr const char* kResetPhone = "app/user/reset_phone.action";
// The login state and the badge flags: what a reply could wrongly store.
constexpr const char* kStoredKeys[] = {"hasLogin",    "teacher",     "userInfo",       "school",
                                       "downloadType", "roadBadge",   "messageBadge",   "messageBadgeNum",
                                       "publicBadge",  "friendBadge", "publicBadgeNum"};

// Declared ahead so OwnerCase can hold pointers to its member functions.
class ReplyRuleTest;

// The test calls open, then ask, then expect; only ask's request to path receives the HTML page.
struct OwnerCase {
    const char* name;
    const char* path;                  // the path answered with the HTML page
    void (ReplyRuleTest::*open)();     // brings the owner to where it asks
    void (ReplyRuleTest::*ask)();      // what the user (or the clock) does to make it ask
    void (ReplyRuleTest::*expect)();   // waits for the owner's failure handling and checks it
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class ReplyRuleTest : public LoginScreensTest, public ::testing::WithParamInterface<OwnerCase> {
public:
    // The two cases on kSocketInfo differ only in what the user taps: the centre tab button or the
    // cast button.
    static std::vector<OwnerCase> owners()
    {
        using T = ReplyRuleTest;
        return {
            {"SignIn", kLogin, &T::openSignIn, &T::askSignIn, &T::expectSignIn},
            {"Verification", kVerify, &T::openVerify, &T::askVerify, &T::expectVerify},
            {"TimetableDay", kTeacherDay, &T::openSignedIn, &T::askDay, &T::expectDay},
            {"ClassStart", kSocketInfo, &T::openSignedIn, &T::askClassStart, &T::expectClassStart},
            {"CastPress", kSocketInfo, &T::openSignedIn, &T::askCastPress, &T::expectCastPress},
            {"CastGateway", kGateway, &T::openChooser, &T::askGateway, &T::expectGateway},
            {"MessagePoll", kPoll, &T::openSignedIn, &T::askPoll, &T::expectPoll},
            {"PrivacySettings", kPrivacy, &T::openPrivacy, &T::askPrivacy, &T::expectPrivacy},
            {"PhoneChange", kResetPhone, &T::openPhoneChange, &T::askPhoneChange, &T::expectPhoneChange},
        };
    }

protected:
    void TearDown() override
    {
        // Removes the badge observer added in askPoll before the fixture goes away, since its
        // lambda captures this.
        NoticeCenter::shared().removeObserver(this);
        LoginScreensTest::TearDown();
    }

    // Snapshot of the keys in kStoredKeys, taken before ask and compared after expect.
    static Value storedState()
    {
        Value state = Value::dict();
        for (const char* key : kStoredKeys) state.set(key, UserDefaults::standard().get(key));
        return state;
    }

    // Waits for an alert and checks that it has the transport-failure message and a single button.
    void expectNetworkAlert()
    {
        ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(alertMessage(), ReplyHandler::kNetworkAlert);
        EXPECT_EQ(alertButtons(), std::vector<std::string>{"确定"});
    }
    SingalLetonButton& castButton() const { return *app().btn(); }
    // Reads the timetable board from the tab currently shown.
    ClassRoomBoard& timetable() const { return *dynamic_cast<ClassRoomBoard*>(TabRouter::shared().current()); }
    // No cast started: the button stays unselected and the gateway peer received no datagram.
    void expectNoCast()
    {
        EXPECT_FALSE(castButton().isSelected());
        EXPECT_EQ(gateway().datagramCount(), 0u);
    }

    // ---- sign-in ----
    void openSignIn()
    {
        // Returns without pushing the sign-in screen when startOnVerify yields nothing, which
        // leaves login_ null.
        if (!startOnVerify()) return;
        login_ = pushLogin(Value::dict({{"validStatus", true}, {"id", "7"}, {"phone", "13800000007"}, {"userLevel", "3"}}));
    }
    void askSignIn() { tap(*ViewQuery::findText(*login_->view(), "登录")); }
    void expectSignIn()
    {
        expectNetworkAlert();
        EXPECT_FALSE(login_->isSigningIn()) << "the next tap may sign in again";
        EXPECT_EQ(visibleScreen(), login_);
    }

    // ---- verification ----
    void openVerify()
    {
        verify_ = startOnVerify();
        // A chosen school is needed before the verify tap sends its request.
        if (verify_) pickSchool(*verify_, kSchoolA);
    }
    void askVerify() { tapVerifyButton(*verify_); }
    void expectVerify()
    {
        expectNetworkAlert();
        EXPECT_EQ(visibleScreen(), verify_) << "neither the sign-in nor the sign-up opens";
        // The school and academy lists already loaded survive the failure.
        EXPECT_FALSE(verify_->arraySchools().empty());
        EXPECT_FALSE(verify_->arrayAcademy().empty());
    }

    // ---- the main screen, signed in, the first poll answered ----
    void openSignedIn()
    {
        signIn();
        // The start-up refresh of the own record stores nothing, whenever it comes.
        reply(kRefresh, Value::dict({{"STATUS", 1}}));
        startApp();
        // Waits until the first poll has been sent and MessageRequest is idle, so later poll
        // counts start from a settled state.
        ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kPoll).empty() && !MessageRequest::sharedInstance()->isRequest(); }));
    }

    void askDay()
    {
        // Serialized course list, kept to compare after the failed day request.
        dayBefore_ = JsonCodec::serialize(timetable().arrayCourse());
        // Tapping the label for another day asks for that day's courses.
        tap(*timetable().lbWeek(2));
    }
    void expectDay()
    {
        expectNetworkAlert();
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(JsonCodec::serialize(timetable().arrayCourse()), dayBefore_) << "the day shown stays";
    }

    void askClassStart()
    {
        tap(*MainBoard::sharedInstance()->tabbar()->centreButton());
        // The loading tip confirms that the tap sent the request.
        EXPECT_EQ(tipText(), "正在加载...");
    }
    void expectClassStart()
    {
        // The failure is seen as the loading tip clearing, with no alert and no listening or cast
        // started.
        ASSERT_TRUE(pumpUntil([&] { return tipText().empty(); }));
        EXPECT_EQ(shownAlert(), nullptr) << "neither 您现在不在上课时间 nor any other alert";
        // The class-start request must not switch listening on.
        EXPECT_FALSE(DataUtils::sharedInstance()->isListen());
        expectNoCast();
    }

    void askCastPress() { tap(castButton()); }
    void expectCastPress()
    {
        ASSERT_TRUE(pumpUntil([&] { return tipText() == kCastFailed; }));
        // The cast reports its own failure; the timetable, which the button reports to, never
        // hears of its requests.
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(app().coverView(), nullptr) << "no classroom chooser";
        expectNoCast();
    }

    void openChooser()
    {
        openSignedIn();
        // A successful socket-info reply lets the cast press open the classroom chooser.
        reply(kSocketInfo, Value::dict({{"STATUS", 0}, {"result", Value::dict({{"courseSchedId", "0"}})}}));
        tap(castButton());
        ASSERT_TRUE(pumpUntil([&] { return app().chooseView() != nullptr; }));
        advance(1);   // the press's tip is gone
    }
    void askGateway()
    {
        // Choosing a classroom sends the gateway request that gets the page.
        chooseClassroom("301");
    }
    void expectGateway()
    {
        ASSERT_TRUE(pumpUntil([&] { return tipText() == kCastFailed; }));
        EXPECT_EQ(shownAlert(), nullptr);
        expectNoCast();
    }

    void askPoll()
    {
        // Counts earlier polls so expectPoll can wait for the next one.
        pollsBefore_ = requestsTo(kPoll).size();
        // Counts badge notices; expectPoll requires none after the failed poll.
        NoticeCenter::shared().addObserver(this, "badge", [this](const Notice&) { ++badgeNotices_; });
        // Advancing the clock by the normal poll interval triggers the next poll.
        advance(MessageRequest::kNormalSeconds);
    }
    void expectPoll()
    {
        ASSERT_TRUE(pumpUntil(
            [&] { return requestsTo(kPoll).size() > pollsBefore_ && !MessageRequest::sharedInstance()->isRequest(); }));
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(tipText(), "");
        EXPECT_TRUE(MessageStatusBar::sharedInstance()->isHidden()) << "no new-message notice";
        EXPECT_EQ(badgeNotices_, 0) << "the badges are not redrawn";
    }

    // ---- account changes, pushed over the main screen ----
    void openPrivacy()
    {
        openSignedIn();
        privacy_ = make<PrivacySettingBoard>();
        topStack()->push(privacy_, false);
        Window::layoutAll();
        // The switch starts off and is turned on, so a failure that reverted it would show.
        ASSERT_FALSE(privacy_->switchSearch->isOn());
        tap(*privacy_->switchSearch);
        ASSERT_TRUE(privacy_->switchSearch->isOn());
    }
    // The navigation bar's right button sends the privacy request.
    void askPrivacy() { tap(*topStack()->naviBar()->rightButton()); }
    void expectPrivacy()
    {
        expectNetworkAlert();
        EXPECT_EQ(visibleScreen(), privacy_.get());
        EXPECT_TRUE(privacy_->switchSearch->isOn()) << "the switch keeps the user's choice";
    }

    void openPhoneChange()
    {
        openSignedIn();
        // The Counted board's handled count tells expectPhoneChange when the reply has been
        // handled.
        phone_ = make<Counted<ChangePhoneBoard>>();
        topStack()->push(phone_, false);
        Window::layoutAll();
        // Fills the password, new phone number and code so tapping 完 成 sends the request.
        type(*phone_->field[0], "pw");
        type(*phone_->field[1], "13900000000");
        type(*phone_->field[2], "4321");
    }
    void askPhoneChange() { tapText("完 成"); }
    void expectPhoneChange()
    {
        // A lost connection shows nothing here, and so does the page.
        ASSERT_TRUE(pumpUntil([&] { return phone_->handled == 1; }));
        // The screen stays put with no alert and no tip.
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(visibleScreen(), phone_.get());
    }

    // Set by the open function of the case that uses it, otherwise left null or empty.
    LoginBoard* login_ = nullptr;
    VerifyBoard* verify_ = nullptr;
    std::string dayBefore_;
    size_t pollsBefore_ = 0;
    int badgeNotices_ = 0;
    std::shared_ptr<PrivacySettingBoard> privacy_;
    std::shared_ptr<Counted<ChangePhoneBoard>> phone_;
};

// A failure in open stops the test before its request count and stored state are taken.
TEST_P(ReplyRuleTest, AnHtmlPageIsAFailedRequestAndStoresNothing)
{
    const OwnerCase& c = GetParam();
    (this->*c.open)();
    ASSERT_FALSE(HasFatalFailure());
    Value stored = storedState();
    // Counted first so the wait below is for exactly the one request that ask sends.
    size_t sent = requestsTo(c.path).size();
    // Scripted only after open, so requests made while opening still get their normal replies.
    sim().http().script(c.path, SimScript::replyWith(SimReply::text(kHtmlPage)));
    (this->*c.ask)();
    ASSERT_TRUE(waitForRequestsTo(c.path, sent + 1));
    (this->*c.expect)();
    // Compared with the snapshot from before ask, so nothing stored while opening counts against
    // the owner.
    EXPECT_EQ(storedState(), stored) << "nothing is stored";
}

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Owners, ReplyRuleTest, ::testing::ValuesIn(ReplyRuleTest::owners()),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// A file is no reply: whatever it holds reaches the owner as it came.
class FileDownloadTest : public CoreSimTest {};

TEST_F(FileDownloadTest, ABodyThatIsNotJsonReachesItsOwnerAsItCame)
{
    // Holds an embedded NUL, high bytes and an embedded {"STATUS":1}; sizeof raw - 1 drops only
    // the terminator, keeping the bytes after the NUL.
    const char raw[] = "%PDF-1.4\n\0\xff\xfe{\"STATUS\":1}";
    const std::string bytes(raw, sizeof raw - 1);
    // Each body, the empty one included, must reach the owner as a success with no alert.
    for (const std::string& body : {std::string(kHtmlPage), bytes, std::string()}) {
        // Traces by size, since the three bodies differ in length.
        SCOPED_TRACE(body.size());
        http().script("files/lesson.pdf", SimScript::replyWith(SimReply::text(body, "application/octet-stream")));
        RecordingOwner owner;
        auto request = ServerRequest::download(&owner, sim_->baseUrl() + "files/lesson.pdf");
        ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
        EXPECT_TRUE(owner.succeeded);
        // A download's reply is written to disk as it comes.
        EXPECT_EQ(platform::FileIo::read(request->responseFile()).value_or("(no file)"), body);
        EXPECT_TRUE(AlertView::shownAlerts().empty());
    }
}

}  // namespace
