// The account requests (sign-up, password recovery, password and phone changes, privacy,
// appeal, feedback), the people pages and lists, the notices, the update check, the student's
// check-in list and the lesson videos' menu and index.
#include "sweep/SweepFixture.h"

#include "campus/CampusHarness.h"

#include "campus/StudentHomePageBoard.h"
#include "campus/StudentListBoard.h"
#include "campus/TeacherHomePageViewController.h"
#include "core/BaseBoard.h"
#include "core/BaseButton.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/shell/MainInterface.h"
#include "core/QelCheckUpdate.h"
#include "core/MessageDB.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "public/AboutBoard.h"
#include "public/FeedbackBoard.h"
#include "public/NotesDetailBoard.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/CurriculumBoard.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/AppealBoard.h"
#include "views/login/ChangePasswordBoard.h"
#include "views/login/ChangePhoneBoard.h"
#include "views/login/FindPasswordBoard.h"
#include "views/login/PrivacySettingBoard.h"
#include "views/login/ResetPasswordBoard.h"
#include "views/login/SignupBoard.h"

#include <algorithm>
#include <stdexcept>

using namespace platform;

namespace {

// The fixture for the account rows. SetUp gives every row a school pointing at the simulator and a
// signed-in user record holding kPhone. Its helpers open screens over a plain first screen, find
// text fields by position and tap by text. The shared pointers keep the screens a row builds so
// that its checks can reach them later; TearDown releases them.
class AccountSweep : public SweepFixture<AccountSweep, CampusHarness> {
public:
    // phoneKept compares the stored record against kPhone, while the phone-change rows type
    // kNewPhone, so a change that wrongly took effect shows up as a mismatch.
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kNewPhone = "13912345678";

    using CampusHarness::advance;
    using CampusHarness::pumpUntil;
    using CampusHarness::reply;
    using CampusHarness::repliesHandled;
    using CampusHarness::requestsTo;
    using CampusHarness::tap;
    using CampusHarness::topStack;
    using CampusHarness::tapText;
    using CampusHarness::signIn;
    using CampusHarness::startApp;
    using CampusHarness::storeRequestRow;
    using CampusHarness::type;
    using CampusHarness::visibleScreen;

    void SetUp() override
    {
        // The harness is set up first; then every row starts from the simulator as school and from
        // the same user record, including the phone number the phone-change rows check.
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
        // schoolServiceURL is the simulator's base address, which is where the app's school
        // requests go in every row.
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
        // The plain board underneath gives the pushed screen something to sit over, as when its
        // opener pushes it. The push itself is not animated; finishMove still advances the clock
        // past the push duration.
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
        // Layout runs after the clock moves, so the frames that field() sorts by and the taps hit
        // are current.
        advance(BoardStack::kPushDuration + 0.05);
        Window::layoutAll();
    }

    // The text fields of the screen in front, top to bottom.
    TextField& field(size_t index) const
    {
        // Collects every TextField under the visible screen and sorts them by screen y, then x, so
        // index 0 is the topmost, leftmost field. An index past the end throws with the index
        // named rather than reading out of bounds.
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
    void tapRightBarButton()
    {
        // ASSERT_NE returns only from this helper, so a missing right button skips the tap and the
        // row fails.
        Button* right = topStack()->naviBar()->rightButton();
        ASSERT_NE(right, nullptr);
        tap(*right);
    }
    // Taps a view with this text once a message tip (whose mask swallows taps) has closed.
    void press(const std::string& text)
    {
        // Waits only while a tip is showing, for its close time plus 0.1 s, then lays out so that
        // the text's frame is current before the tap.
        if (ToastCenter::shared().isShowing()) advance(ToastCenter::kCloseAfter + 0.1);
        Window::layoutAll();
        tapText(text);
    }

    bool inFront(const std::string& screenClass) const
    {
        // This is false when no screen is visible, so a row whose screen was torn down fails its
        // stays-in-front check.
        return visibleScreen() && visibleScreen()->className() == screenClass;
    }
    // Set by openHomePage; the friend-request rows tap its accept and request buttons.
    std::shared_ptr<StudentHomePageBoard> homePage;
    // Set by openLessonDetail once its opening requests have been handled; the video-menu row
    // sends its signal through it.
    std::shared_ptr<ClassDetailBoard> lessonDetail;
    // Set by openStrangersCourses after its course request has been handled; used for its request
    // button and video signal.
    std::shared_ptr<CurriculumBoard> courses;
    // The presented playback. TearDown dismisses it while it is still presented, before releasing
    // it.
    std::shared_ptr<RoPlaybackCourseViewController> playback;
    // Non-null only after presentPlayback; TearDown resets the audio output only in that case.
    std::shared_ptr<NullAudioDevice> audio;

    bool phoneKept() const { return LoginStore::ownRecord()["phone"].toText() == kPhone; }

    void TearDown() override
    {
        // Screens are released first, the playback is dismissed without animation, and the audio
        // output is reset before the harness tears down.
        homePage.reset();
        lessonDetail.reset();
        courses.reset();
        if (playbackShown()) playback->dismiss(false);
        playback.reset();
        if (audio) AudioOutput::shared().reset();
        audio.reset();
        CampusHarness::TearDown();
    }

    // ---- the people pages ----
    int requestRowType() const
    {
        // Reads the first friend message row's msgType; at() throws when the store holds no rows.
        return MessageDB::sharedInstance()->queryFriendMessage().at(size_t{0})["msgType"].toInt();
    }
    void openHomePage(Value dictUser, int mode, Value message = Value())
    {
        // User, mode and message are all set before the board is pushed.
        homePage = make<StudentHomePageBoard>();
        homePage->setDictUser(std::move(dictUser));
        homePage->setType(mode);
        homePage->setDictMessage(std::move(message));
        open(homePage);
    }
    // The page of the friend request, its user come.
    void openRequestPage()
    {
        // No user is given, so the page asks for its user from the stored request row. The wait
        // ends once the accept button exists and every reply has been handled.
        openHomePage(Value(), StudentHomePageBoard::kModeRequest, storeRequestRow());
        ASSERT_TRUE(pumpUntil([&] { return homePage->btnAccept() && repliesHandled(); }));
    }
    // A stranger who takes friends without a note.
    void openStrangerPage()
    {
        // The user is given in full, so no user request is needed. Any alert raised as the page
        // appears is dismissed before the request button is tapped.
        openHomePage(Value::dict({{"id", 22},
                                  {"nickName", "用户22"},
                                  {"picUrl", ""},
                                  {"friendStatus", 0},
                                  {"friendAuth", "0"},
                                  {"noteAuth", "0"}}),
                     StudentHomePageBoard::kModeStranger);
        AlertView::dismissAll();
    }
    // A colleague's page, made as the main screen makes it, its list come.
    TeacherHomePageViewController& openColleague()
    {
        // The main screens are registered before the page is made from the main interface
        // resource, and it is pushed over the main board. EXPECT rather than ASSERT is used
        // because the function returns a reference; a failed wait is recorded and the page is
        // still returned.
        MainInterface::registerScreens();
        BoardStack* stack = showScreen(MainBoard::sharedInstance());
        auto page = InterfaceResource::main().instantiate<TeacherHomePageViewController>("TeacherHomePageViewController");
        page->setDictTeacher(Value::dict({{"id", 35},
                                          {"userId", 350},
                                          {"picUrl", ""},
                                          {"nickName", "王老师"},
                                          {"friendStatus", 0},
                                          {"friendAuth", "0"},
                                          {"schoolCode", "10001"}}));
        stack->push(page, false);
        Window::layoutAll();
        EXPECT_TRUE(pumpUntil([&] {
            return !requestsTo(TeacherHomePageViewController::kListPath).empty() && repliesHandled();
        }));
        Window::layoutAll();
        return *page;
    }

    // ---- the lessons ----
    // The detail of a lesson whose media server is the simulator, its opening requests come.
    ClassDetailBoard& openLessonDetail()
    {
        // The media address must point at the simulator before the board is made. The wait covers
        // the course data request and at least two note requests, all handled.
        useSimAsMediaServer();
        auto board = make<ClassDetailBoard>();
        board->setDictCourse(Value::dict({{"id", 102},
                                          {"courseId", 31},
                                          {"courseName", "高等数学"},
                                          {"teachTime", "2015-03-02"},
                                          {"weekDay", "周一"},
                                          {"orderNum", 2},
                                          {"orderNumChar", "2"},
                                          {"classBeginTime", "08:00"},
                                          {"teacherName", "张老师"},
                                          {"teacherPicUrl", ""}}));
        showScreen(board);
        Window::layoutAll();
        EXPECT_TRUE(pumpUntil([&] {
            return !requestsTo("app/course/get_course_data.action").empty() &&
                   requestsTo("app/course/get_course_note.action").size() >= 2 && repliesHandled();
        }));
        lessonDetail = board;
        return *board;
    }
    void useSimAsMediaServer()
    {
        // Reads the stored school, sets its media address and stores it back, leaving the other
        // fields as SetUp wrote them.
        Value school = LoginStore::school();
        school.set("veURL", sim().baseUrl());
        LoginStore::setSchool(school);
    }
    // A recorded lesson's row of a video popup.
    Value videoRow() { return Value::dict({{"uuid", "rec-1"}, {"masterUrl", simBase()}, {"veUrl", simBase()}}); }
    // The page of another teacher who takes friends without a note, its courses come.
    void openStrangersCourses()
    {
        // Opens a stranger teacher's course page and waits for the teacher-course request to be
        // handled. courses is set only after that wait passes.
        auto page = make<CurriculumBoard>();
        page->setDictUser(Value::dict({{"id", "8"}, {"nickName", "李老师"}, {"picUrl", ""}, {"friendAuth", "0"}}));
        page->setType(kPageStranger);
        open(page);
        ASSERT_TRUE(pumpUntil([&] {
            return !requestsTo("app/my/get_teacher_course.action").empty() && repliesHandled();
        }));
        courses = page;
    }

    // The playback of a recorded lesson without videos, presented as the lesson's menu
    // presents it (its addresses' reply answered with none).
    void presentPlayback()
    {
        // A null device at 48000 Hz with 2 channels is installed, and the output is reset. The
        // addresses request gets a canned STATUS "0" reply with empty teacher and courseware
        // addresses, so the next request, the index, is the one the sweep faults.
        audio = std::make_shared<NullAudioDevice>(48000, 2);
        AudioMixer::shared().setDevice(audio);
        AudioOutput::shared().reset();
        reply("app/playback/get_playback_urls.action",
              Value::dict({{"STATUS", "0"},
                           {"result", Value::dict({{"id", "res-1"}, {"teacher_url", ""}, {"courseware_url", ""}})}}));
        auto root = make<ViewController>();
        showScreen(root);
        playback = make<RoPlaybackCourseViewController>();
        playback->setCourse_id("rec-1");
        playback->setSchoolServerAddress(sim().baseUrl());
        playback->setVeServerAddress(sim().baseUrl());
        playback->setVideoType("4");
        playback->setDic(Value::dict({{"courseId", 301}, {"courseSchedId", 9}}));
        // Presented with animation, so the clock is advanced by the full present duration.
        root->present(playback, true);
        advance(ViewController::kPresentDuration);
    }
    // True only while the playback exists and is still presented by something.
    bool playbackShown() const { return playback && playback->presentingViewController(); }

    // The phone change, opened from account safety.
    void openChangePhone()
    {
        // Reaches the phone change through the account safety screen's entry, as a user would.
        // finishMove completes that push before the screen in front is checked.
        open<AccountSafeBoard>();
        tapText("更改手机号");
        finishMove();
        ASSERT_TRUE(inFront("ChangePhoneBoard"));
    }
};

// How a screen's reply rules show each fault: a failed request alerts, shows nothing, or
// shows nothing for a lost transfer only (a reply that is no JSON object still alerts);
// `STATUS` 2 shows a tip of its own or nothing; other refusals show their `ERRMSG` or nothing,
// 110 in silence where it passes over. A failure leaves the screen in front.
struct Handling {
    // Alert: every failed request alerts. Silent: none does. SilentTransport: only faults that
    // lose the transfer stay silent; other failed requests still alert.
    enum class OnFailure { Alert, Silent, SilentTransport };
    OnFailure failure = OnFailure::Alert;
    // An empty text means STATUS 2 shows nothing; handled tests only its first character.
    const char* noDataTip = "";
    // When false, refusals other than STATUS 2 show nothing, whatever passes110 says.
    bool showsRefusals = true;
    // When true, STATUS 110 shows nothing while other refusals show the error tip. When false, 110
    // shows the tip like the rest.
    bool passes110 = true;
};

bool transportFailure(SweepFault fault) { return sweepFaultLosesTheTransfer(fault); }

SweepShown failedRequest(SweepFault fault, Handling::OnFailure failure)
{
    using OnFailure = Handling::OnFailure;
    // For example, with SilentTransport, a fault that fails the request but keeps the transfer
    // gets the network alert.
    bool silent = failure == OnFailure::Silent || (failure == OnFailure::SilentTransport && transportFailure(fault));
    return silent ? SweepShown::nothing() : SweepShown::networkAlert();
}

SweepShown handled(AccountSweep& t, SweepFault fault, Handling rules, const std::string& screen,
                   SweepShown onSuccess = SweepShown::anything())
{
    // Faults that read as success skip the screen check and return onSuccess. The order after that
    // is: failed requests, then STATUS 2, then other refusals. Anything else shows nothing. As a
    // trace, kRecovery with Status110 has showsRefusals true and passes110 false, so it gets the
    // error tip; kSettingsChange with Status110 gets nothing.
    if (sweepFaultReadsAsSuccess(fault)) return onSuccess;
    SweepShown shown = SweepShown::nothing();
    if (sweepFaultFailsTheRequest(fault))
        shown = failedRequest(fault, rules.failure);
    else if (fault == SweepFault::Status2)
        shown = *rules.noDataTip ? SweepShown::tip(rules.noDataTip) : SweepShown::nothing();
    else if (rules.showsRefusals && (fault != SweepFault::Status110 || !rules.passes110))
        shown = SweepShown::errorTip();
    // The screen is captured by value because the check runs after handled has returned. An empty
    // screen skips the check, for rows with no single screen in front.
    if (!screen.empty()) shown.also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
    return shown;
}

// The account-settings changes take `STATUS` 2 as a refusal and pass 110 over.
constexpr Handling kSettingsChange{.noDataTip = FaultyReplies::kNoDataMessage};
// The password recovery stays silent on a lost transfer and shows every refusal.
constexpr Handling kRecovery{.failure = Handling::OnFailure::SilentTransport,
                             .noDataTip = FaultyReplies::kNoDataMessage,
                             .passes110 = false};
// The phone and password changes stay silent on a failed request; only the password change
// passes 110 over.
constexpr Handling kPhoneChange{.failure = Handling::OnFailure::Silent,
                                .noDataTip = FaultyReplies::kNoDataMessage,
                                .passes110 = false};
// passes110 keeps its default here, so the password change passes 110 over while the phone change
// does not.
constexpr Handling kPasswordChange{.failure = Handling::OnFailure::Silent, .noDataTip = FaultyReplies::kNoDataMessage};
// Silent on a lost transfer, alerting on other failed requests. It shows every refusal except 110.
constexpr Handling kPasswordReset{.failure = Handling::OnFailure::SilentTransport,
                                  .noDataTip = FaultyReplies::kNoDataMessage};
// The people pages show every refusal and their notice for no data.
constexpr Handling kPeoplePage{.noDataTip = SweepShown::kNoMoreResults, .passes110 = false};

// The update check: a lost request shows nothing, a reply it cannot read at all its own
// notice, and any other reply without a newer version "up to date".
SweepShown updateCheck(AccountSweep& t, SweepFault fault)
{
    if (sweepFaultReadsAsSuccess(fault)) return SweepShown::anything();
    // Only EmptyBody gets the parse-failed notice. Other faults that keep the transfer, such as
    // HTML pages, truncated JSON and refusals, all end as "up to date".
    SweepShown shown = transportFailure(fault)           ? SweepShown::nothing()
                       : fault == SweepFault::EmptyBody ? SweepShown::tip(QelCheckUpdate::kParseFailed)
                                                        : SweepShown::tip(QelCheckUpdate::kUpToDate);
    return shown.also("AboutBoard stays in front", [&t] { return t.inFront("AboutBoard"); });
}

// The playback's index: a lost request and a refusal show their notice, "no data" its own; a
// status it does not know leaves the notice of the missing videos up. The screen plays on.
SweepShown playbackIndex(AccountSweep& t, SweepFault fault)
{
    if (sweepFaultReadsAsSuccess(fault)) return SweepShown::anything();
    // Order matters: failed requests first, then STATUS 2, then STATUS 1. Every other status, 110
    // included, leaves the missing-videos notice.
    SweepShown shown = sweepFaultFailsTheRequest(fault) ? SweepShown::tip("获取视频索引信息失败，请检查手机网络！")
                       : fault == SweepFault::Status2   ? SweepShown::tip("暂无视频索引信息")
                       : fault == SweepFault::Status1   ? SweepShown::errorTip()
                                                        : SweepShown::tip("两路回放视频地址皆不存在!");
    return shown.also("the playback stays", [&t] { return t.playbackShown(); });
}

// A video's menu: a failure of any kind shows nothing and leaves the lesson's screen; a menu
// that reads as one presents the playback.
SweepShown videoMenu(AccountSweep& t, SweepFault fault, const std::string& screen)
{
    // Success-reading faults are left unchecked. Every other fault must show nothing and keep the
    // given screen in front.
    if (sweepFaultReadsAsSuccess(fault)) return SweepShown::anything();
    return SweepShown::nothing().also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
}

const std::vector<AccountSweep::Row>& accountRows()
{
    // Built once. In each row, reach prepares the screen and trigger makes the request being
    // faulted; shows gives what each fault must leave. Rows whose request goes out as the screen
    // opens have no reach, and their trigger opens the screen. mayChange lists folder prefixes
    // exempted from the data-folder comparison.
    static const std::vector<AccountSweep::Row> rows{
        {
            .screen = "AppealBoard",
            .path = "app/user/add_appeal.action",
            .reach =
                [](AccountSweep& t) {
                    // Signed out. The appeal reason goes into the board's second text view.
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
                    // Signed out and with an empty own record, so sign-up starts with no user.
                    // Fields 1 and 2 get the same password.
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
                    // Of the faults that read as success, LongTexts has already returned;
                    // WrongTypes must alert. Every fault that reaches this point must leave no
                    // login stored.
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
                    // Field 1 takes the new number, then the code is asked for.
                    t.openChangePhone();
                    t.type(t.field(1), t.kNewPhone);
                },
            .trigger = [](AccountSweep& t) { t.tapText("获取验证码"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kPhoneChange,
                                   "ChangePhoneBoard");
                },
        },
        {
            .screen = "ChangePhoneBoard",
            .path = "app/user/reset_phone.action",
            .reach =
                [](AccountSweep& t) {
                    // Password, new number and code go into fields 0 to 2, top to bottom.
                    t.openChangePhone();
                    t.type(t.field(0), "pw");
                    t.type(t.field(1), t.kNewPhone);
                    t.type(t.field(2), "4321");
                },
            .trigger = [](AccountSweep& t) { t.tapText("完 成"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    // Faults that read as success are exempt, since they may change the stored
                    // number.
                    return handled(t, fault, kPhoneChange,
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
                    // Old password, then the new one twice.
                    t.open<ChangePasswordBoard>();
                    t.type(t.field(0), "old");
                    t.type(t.field(1), "new1");
                    t.type(t.field(2), "new1");
                },
            .trigger = [](AccountSweep& t) { t.tapText("确 定"); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kPasswordChange,
                                   "ChangePasswordBoard");
                },
        },
        {
            .screen = "PrivacySettingBoard",
            .path = "app/user/upd_user_auth.action",
            .reach =
                [](AccountSweep& t) {
                    // Opened with the settings from SetUp's record unchanged; the right bar button
                    // submits them.
                    t.open<PrivacySettingBoard>();
                },
            .trigger =
                [](AccountSweep& t) {
                    t.tapRightBarButton();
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
                    // Submitting pushes the code screen, whose own opening sends the code request
                    // that is faulted here.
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
                    // The first code request runs with normal replies, and the wait confirms it
                    // was answered. The code is then set directly on field 0 without typing.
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
                    // The phone number and code are handed in, as a preceding code screen would;
                    // only the two password fields are typed.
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
                    return handled(t, fault, kPasswordReset,
                                   "ResetPasswordBoard");
                },
        },
        {
            .screen = "FeedbackBoard",
            .path = "app/user/add_feed_back.action",
            .reach =
                [](AccountSweep& t) {
                    // The text view takes the keyboard as the screen opens.
                    t.open<FeedbackBoard>();
                    // Types into whichever view holds the keyboard, and fails the row if nothing
                    // takes the text.
                    ASSERT_TRUE(UserInput::type("好用"));
                },
            .trigger = [](AccountSweep& t) { t.tapRightBarButton(); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.showsRefusals = false}, "FeedbackBoard");
                },
        },
        {
            // The friend request's page asks for its user as it opens.
            .screen = "StudentHomePageBoard",
            .path = "app/user/get_user_info.action",
            .trigger =
                [](AccountSweep& t) {
                    // Opening the page is itself the trigger, since its user request goes out as
                    // it opens.
                    t.openHomePage(Value(), StudentHomePageBoard::kModeRequest, t.storeRequestRow());
                },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kPeoplePage, "StudentHomePageBoard");
                },
        },
        {
            .screen = "StudentHomePageBoard",
            .path = "app/reqmsg/process_msg.action",
            .reach = [](AccountSweep& t) { t.openRequestPage(); },
            .trigger = [](AccountSweep& t) { t.tap(*t.homePage->btnAccept()); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    // Unless the fault reads as success, the stored request row must keep type 2.
                    SweepShown shown = handled(t, fault, kPeoplePage, "StudentHomePageBoard");
                    if (!sweepFaultReadsAsSuccess(fault))
                        shown.also("the conversation stays a request", [&t] { return t.requestRowType() == 2; });
                    return shown;
                },
            // The user's pictures, asked for with the page, may land meanwhile.
            .mayChange = {"Library/Caches/WebImageCache/"},
        },
        {
            .screen = "StudentHomePageBoard",
            .path = "app/friend/add_friend.action",
            .reach = [](AccountSweep& t) { t.openStrangerPage(); },
            .trigger = [](AccountSweep& t) { t.tap(*t.homePage->btnRequest()); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, kPeoplePage, "StudentHomePageBoard");
                },
        },
        {
            .screen = "TeacherHomePageViewController",
            .path = "app/friend/add_work_mate.action",
            .reach = [](AccountSweep& t) { t.openColleague(); },
            .trigger =
                [](AccountSweep& t) {
                    // Found again from the visible screen, because openColleague's return value is
                    // not kept. The assert stops the tap when the page is not in front.
                    auto* page = dynamic_cast<TeacherHomePageViewController*>(t.visibleScreen());
                    ASSERT_NE(page, nullptr);
                    t.tap(*page->btnAdd());
                },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.passes110 = false}, "TeacherHomePageViewController");
                },
        },
        {
            .screen = "StudentListBoard",
            .path = "app/friend/get_classmate_student.action",
            .trigger =
                [](AccountSweep& t) {
                    // The classmate search's list request goes out as the board opens.
                    auto board = make<StudentListBoard>();
                    board->setDictCourse(Value::dict({{"id", 88}, {"courseId", "31"}}));
                    board->setIsSearchClassmate(true);
                    t.open(board);
                },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    return handled(t, fault, {.showsRefusals = false}, "StudentListBoard");
                },
        },
        {
            // The notices tab asks for its first page when it is first shown.
            .screen = "NotesBoard",
            .path = "app/article/get_article_list.action",
            .reach =
                [](AccountSweep& t) {
                    // Signed in and started, so the main board exists before its tab is selected.
                    t.signIn();
                    t.startApp();
                },
            .trigger = [](AccountSweep&) { MainBoard::sharedInstance()->selectIndexPage(1); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    // No screen name is given, so there is no in-front check.
                    return handled(t, fault, {.noDataTip = SweepShown::kNoMoreResults, .showsRefusals = false}, "");
                },
        },
        {
            .screen = "NotesDetailBoard",
            .path = "app/article/get_article_detail.action",
            .trigger =
                [](AccountSweep& t) {
                    // The detail request goes out as the board opens.
                    auto board = make<NotesDetailBoard>();
                    board->setStrId("31");
                    t.open(board);
                },
            .shows =
                [](AccountSweep& t, SweepFault) {
                    // Every fault, including those that read as success, must show nothing and
                    // keep the screen in front.
                    return SweepShown::nothing().also("NotesDetailBoard stays in front",
                                                      [&t] { return t.inFront("NotesDetailBoard"); });
                },
        },
        {
            // The day's check-in list of a student, in the background.
            .screen = "StudentCheckin",
            .path = "app/common/get_stu_sign_time.action",
            .reach = [](AccountSweep&) { LoginStore::setTeacher(false); },
            .trigger = [](AccountSweep&) { MainBoard::sharedInstance()->getSignTime(); },
            .shows = [](AccountSweep& t, SweepFault fault) { return handled(t, fault, {.showsRefusals = false}, ""); },
        },
        {
            // The version text of the about page asks the platform host for the latest version.
            .screen = "AboutBoard",
            .path = "app/download/get_app_version.action",
            .reach = [](AccountSweep& t) { t.open<AboutBoard>(); },
            .trigger = [](AccountSweep& t) { t.tapText("当前版本 V" + Bundle::version()); },
            .shows = [](AccountSweep& t, SweepFault fault) { return updateCheck(t, fault); },
        },
        {
            // A video row of the lesson's popup asks the media server for its menu.
            .screen = "ClassDetailBoard",
            .path = "webservices/app_lumo.shtml",
            .reach = [](AccountSweep& t) { t.openLessonDetail(); },
            .trigger =
                [](AccountSweep& t) { t.lessonDetail->sendUISignal(ClassDetailBoard::PLAY_VIDEO(), t.videoRow()); },
            .shows = [](AccountSweep& t, SweepFault fault) { return videoMenu(t, fault, "ClassDetailBoard"); },
            // The lesson's pictures, asked for as it opens, may land meanwhile.
            .mayChange = {"Library/Caches/WebImageCache/"},
        },
        {
            .screen = "CurriculumBoard",
            .path = "app/friend/add_friend.action",
            .reach = [](AccountSweep& t) { t.openStrangersCourses(); },
            .trigger = [](AccountSweep& t) { t.tap(*t.courses->btnRequest()); },
            .shows =
                [](AccountSweep& t, SweepFault fault) {
                    // This is the same request the stranger's home page makes, here under this
                    // page's rules, with 110 shown.
                    return handled(t, fault, {.passes110 = false}, "CurriculumBoard");
                },
        },
        {
            // The playback asks the media server for its index once its addresses came.
            .screen = "RoPlaybackCourseViewController",
            .path = "webservices/lumo.shtml",
            .trigger = [](AccountSweep& t) { t.presentPlayback(); },
            .shows = [](AccountSweep& t, SweepFault fault) { return playbackIndex(t, fault); },
        },
        {
            .screen = "CurriculumBoard",
            .path = "webservices/app_lumo.shtml",
            .reach =
                [](AccountSweep& t) {
                    // The media server is pointed at the simulator before the page opens.
                    t.useSimAsMediaServer();
                    t.openStrangersCourses();
                },
            .trigger = [](AccountSweep& t) { t.courses->sendUISignal(CurriculumBoard::PLAY_VIDEO(), t.videoRow()); },
            .shows = [](AccountSweep& t, SweepFault fault) { return videoMenu(t, fault, "CurriculumBoard"); },
            // The teacher's pictures, asked for as the page opens, may land meanwhile.
            .mayChange = {"Library/Caches/WebImageCache/"},
        },
    };
    return rows;
}

// Registers these rows with the sweep fixture.
SWEEP_ROWS(AccountSweep, accountRows);

}  // namespace
