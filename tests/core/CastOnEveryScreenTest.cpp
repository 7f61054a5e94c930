// The cast button on every screen that shows it: the list of screens is read from the sources
// (each class whose code lays the button with showNaviBar or showMenuBtn), so a new screen
// without a row here fails the coverage test.
#include "core/ScreenCastHarness.h"

#include "BuildPaths.h"
#include "campus/AuthorizationBoard.h"
#include "campus/CheckinBoard.h"
#include "campus/ClassRoomMapBoard.h"
#include "campus/MyCheckinBoard.h"
#include "campus/MallWebBoard.h"
#include "campus/StudentListBoard.h"
#include "exams/QuestionDetailBoard.h"
#include "exams/SearchAcademyBoard.h"
#include "exams/SubjectiveQuestionResultViewController.h"
#include "exams/TestDetailBoard.h"
#include "messaging/ChatBoard.h"
#include "messaging/CommentListBoard.h"
#include "messaging/SearchUserBoard.h"
#include "messaging/UserCenterBoard.h"
#include "messaging/UserInfoBoard.h"
#include "core/ZoPhotoBrowser.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PhotoView.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UserInput.h"
#include "public/AboutBoard.h"
#include "public/FeedbackBoard.h"
#include "public/NewMessageBoard.h"
#include "public/NotesBoard.h"
#include "public/NotesDetailBoard.h"
#include "public/PublicAccountInfoListBoard.h"
#include "public/PublicBoard.h"
#include "public/PublicCreateSuccessBoard.h"
#include "public/PublicIntroBoard.h"
#include "public/PublishBoard.h"
#include "timetable/ClassDetailBoard.h"
#include "timetable/ClassRoomBoard.h"
#include "timetable/CourseNoteBoard.h"
#include "timetable/PublishMediaBoard.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "views/login/AccountSafeBoard.h"
#include "views/login/AppealBoard.h"
#include "views/login/ChangePasswordBoard.h"
#include "views/login/ChangePhoneBoard.h"
#include "views/login/EnterCodeBoard.h"
#include "views/login/FindPasswordBoard.h"
#include "views/login/LoginBoard.h"
#include "views/login/PrivacySettingBoard.h"
#include "views/login/ResetPasswordBoard.h"
#include "views/login/SignupBoard.h"
#include "views/login/VerifyBoard.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

using namespace cast_test;

namespace {

// The classes whose own code lays the cast button, read from the sources: a call of
// showNaviBar() or showMenuBtn() inside a function of the class. A class with a showNaviBar
// of its own (a plain controller's bar) lays none, and the base screen itself is no screen.
std::set<std::string> classesThatLayTheButton()
{
    // Matches a line that starts with a letter and contains Name::name( or Name::~name(, capturing
    // the class; the lazy prefix makes the capture the first such qualifier on the line, and
    // indented lines such as calls or lambda bodies never match because the line must start with a
    // letter.
    static const std::regex definition(R"(^[A-Za-z].*?\b(\w+)::~?\w+\s*\()");
    // A call counts only as a statement alone on its line, optionally through this->, and with no
    // arguments; calls inside expressions or with arguments are not seen.
    static const std::regex call(R"(^\s*(this->)?(showNaviBar|showMenuBtn)\(\);)");
    // Any definition of Class::showNaviBar( marks that class as having a bar of its own.
    static const std::regex ownBar(R"(\b(\w+)::showNaviBar\s*\()");
    std::set<std::string> laying;
    std::set<std::string> ownBars;
    // Walks every .cpp file under the teacher sources' src directory; headers are not read, so
    // member bodies written in headers are not counted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(TEACHER_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream file(entry.path());
        std::string line;
        // owner is reset for each file and holds the class of the last definition line seen, so a
        // call is credited to the class of the definition above it.
        std::string owner;
        std::smatch match;
        while (std::getline(file, line)) {
            if (std::regex_search(line, match, definition)) owner = match[1];
            if (std::regex_search(line, match, ownBar)) ownBars.insert(match[1]);
            // A call seen before any definition line in a file has no owner and is dropped.
            if (std::regex_search(line, call) && !owner.empty()) laying.insert(owner);
        }
    }
    // Classes with their own bar are removed only after every file has been read, so the order of
    // the directory walk does not change the result.
    for (const auto& name : ownBars) laying.erase(name);
    laying.erase("BaseBoard");
    return laying;
}

// Builds a dictionary Value from name and value pairs, used for the records that screens are
// handed before opening.
Value record(std::initializer_list<std::pair<std::string, Value>> fields) { return Value::dict(fields); }

// One lesson record shared by every screen that takes a course dictionary.
Value lessonRecord()
{
    return record({{"id", 101}, {"courseId", 31}, {"courseName", "高等数学"}, {"teachTime", "2015-03-02"},
                   {"classBeginTime", "08:00"}, {"orderNum", 1}, {"orderNumChar", "1"}});
}

// Row maker for screens that need nothing set before they open.
template <class T>
std::shared_ptr<ViewController> plain()
{
    return make<T>();
}

// Row maker for screens opened with one record: makes a T, calls the given setter with the record
// that fields returns, and hands it back as a ViewController.
template <class T>
std::shared_ptr<ViewController> withRecord(void (T::*set)(Value), Value (*fields)())
{
    auto screen = make<T>();
    ((*screen).*set)(fields());
    return screen;
}

// Builds a screen by its identifier in the main interface resource; a null result makes open()
// return null, which fails the test.
std::shared_ptr<ViewController> byIdentifier(const char* identifier)
{
    return InterfaceResource::main().instantiate(identifier);
}

// How a screen of each class that lays the button is opened: a new one pushed on the main
// screen's stack. Classes that only lay it for their subclasses open one of those.
const std::map<std::string, std::function<std::shared_ptr<ViewController>()>>& screenRows()
{
    // Rows are keyed by class name in a std::map, so rowNames comes out sorted, the same order as
    // the std::set in the coverage test.
    static const std::map<std::string, std::function<std::shared_ptr<ViewController>()>> rows = {
        {"AboutBoard", plain<AboutBoard>},
        {"AccountSafeBoard", plain<AccountSafeBoard>},
        {"AppealBoard", plain<AppealBoard>},
        {"AuthorizationBoard",
         [] {
             // An empty student array is all this screen is given.
             auto screen = make<AuthorizationBoard>();
             screen->setStudentArray(Value::array());
             return screen;
         }},
        {"BankBoard", [] { return byIdentifier("TestBoard"); }},
        {"ChangePasswordBoard", plain<ChangePasswordBoard>},
        {"ChangePhoneBoard", plain<ChangePhoneBoard>},
        {"ChatBoard",
         [] {
             auto screen = make<ChatBoard>();
             screen->setDictFriend(record({{"id", 21}, {"nickName", "李老师"}}));
             return screen;
         }},
        {"CheckinBoard", [] { return withRecord<CheckinBoard>(&CheckinBoard::setDictCourse, lessonRecord); }},
        {"ClassDetailBoard", [] { return withRecord<ClassDetailBoard>(&ClassDetailBoard::setDictCourse, lessonRecord); }},
        {"ClassRoomBoard", plain<ClassRoomBoard>},
        {"ClassRoomMapBoard",
         [] {
             auto screen = make<ClassRoomMapBoard>();
             screen->setClassRoomDict(record({{"id", 301}, {"name", "A101"}}));
             return screen;
         }},
        {"CommentListBoard",
         [] {
             auto screen = make<CommentListBoard>();
             screen->setDictNote(record({{"id", 41}, {"content", "笔记"}}));
             return screen;
         }},
        {"CourseNoteBoard",
         [] {
             auto screen = make<CourseNoteBoard>();
             screen->setDictCourseNote(lessonRecord());
             return screen;
         }},
        {"EnterCodeBoard", plain<EnterCodeBoard>},
        {"FeedbackBoard", plain<FeedbackBoard>},
        {"FindPasswordBoard", plain<FindPasswordBoard>},
        {"HistoryListBoard", [] { return byIdentifier("HistoryTestBoard"); }},
        {"HistoryResultBoard", [] { return byIdentifier("HistoryTestDetailBoard"); }},
        {"LoginBoard", plain<LoginBoard>},
        {"MallWebBoard", plain<MallWebBoard>},
        {"MyCheckinBoard", plain<MyCheckinBoard>},
        {"NewMessageBoard", plain<NewMessageBoard>},
        {"NotesBoard", plain<NotesBoard>},
        {"NotesDetailBoard",
         [] {
             auto screen = make<NotesDetailBoard>();
             screen->setStrId("51");
             return screen;
         }},
        {"PrivacySettingBoard", plain<PrivacySettingBoard>},
        {"PublicAccountInfoListBoard",
         [] {
             auto screen = make<PublicAccountInfoListBoard>();
             screen->setDictInfo(record({{"id", 61}, {"name", "校园公告"}}));
             return screen;
         }},
        {"PublicBoard", plain<PublicBoard>},
        {"PublicCreateSuccessBoard", plain<PublicCreateSuccessBoard>},
        {"PublicIntroBoard",
         [] {
             auto screen = make<PublicIntroBoard>();
             screen->setDictInfo(record({{"id", 61}, {"name", "校园公告"}}));
             return screen;
         }},
        {"PublishBoard",
         [] {
             auto screen = make<PublishBoard>();
             screen->setDictPublic(record({{"id", 61}, {"name", "校园公告"}}));
             return screen;
         }},
        {"PublishMediaBoard", [] { return withRecord<PublishMediaBoard>(&PublishMediaBoard::setDictCourse, lessonRecord); }},
        {"QuestionDetailBoard",
         [] {
             auto screen = make<QuestionDetailBoard>();
             screen->setQuestionObj(record({{"id", 71}, {"name", "第一题"}}));
             return screen;
         }},
        {"ResetPasswordBoard", plain<ResetPasswordBoard>},
        {"ResourceBoard", [] { return byIdentifier("ResourceBoard"); }},
        {"SchoolTeacherViewController", [] { return byIdentifier("SchoolTeacherViewController"); }},
        {"SearchAcademyBoard",
         [] {
             auto screen = make<SearchAcademyBoard>();
             screen->setArrayAcademy(Value::array());
             return screen;
         }},
        {"SearchUserBoard",
         [] {
             auto screen = make<SearchUserBoard>();
             screen->setStrKey("李");
             return screen;
         }},
        {"SettingBoard", plain<SettingBoard>},
        {"SignupBoard", plain<SignupBoard>},
        {"StudentListBoard",
         [] { return withRecord<StudentListBoard>(&StudentListBoard::setDictCourse, lessonRecord); }},
        {"SubjectiveQuestionResultViewController",
         [] {
             auto screen = make<SubjectiveQuestionResultViewController>();
             screen->setStrQuestionId("71");
             return screen;
         }},
        {"TestDetailBoard",
         [] {
             auto screen = make<TestDetailBoard>();
             screen->setTestObj(record({{"id", 81}, {"name", "第一次测验"}}));
             return screen;
         }},
        {"UserCenterBoard", plain<UserCenterBoard>},
        {"UserInfoBoard", plain<UserInfoBoard>},
        {"VerifyBoard", plain<VerifyBoard>},
    };
    return rows;
}

// Returns the row names in key order; this list is also the parameter list of the per-screen test,
// so each row becomes one test instance.
std::vector<std::string> rowNames()
{
    std::vector<std::string> names;
    for (const auto& [name, make] : screenRows()) names.push_back(name);
    return names;
}

TEST(CastOnEveryScreen, EveryClassThatLaysTheButtonHasARow)
{
    // The set is sorted by class name, ready for comparison with the sorted row names.
    std::set<std::string> laying = classesThatLayTheButton();
    // The reading of the sources finds the screens it must.
    for (const char* known : {"ClassRoomBoard", "ClassDetailBoard", "SettingBoard", "MallWebBoard"})
        EXPECT_TRUE(laying.count(known)) << known;
    std::vector<std::string> names = rowNames();
    // The comparison fails both ways: a class found in the sources with no row, or a row whose
    // class no longer lays the button.
    EXPECT_EQ(std::vector<std::string>(laying.begin(), laying.end()), names);
}

class CastOnEveryScreenTest : public ScreenCastHarness, public ::testing::WithParamInterface<std::string> {
protected:
    // Seconds advanced after opening, longer than the 3 second delay noted in open().
    static constexpr double kOpeningDelaysSeconds = 5;

    // The screen of the row pushed on the main screen's stack, with its first replies handled.
    BaseBoard* open()
    {
        // at throws for a name with no row, but every parameter comes from rowNames, so each one
        // has a row.
        auto screen = screenRows().at(GetParam())();
        if (!screen) return nullptr;
        // Pushed without animation, so the screen is in place before the layout pass.
        rootStack().push(screen, false);
        Window::layoutAll();
        // Past the opening delays (a test's results ask 3 s after they open), so that no reply
        // of the screen's own lands during the presses and takes their tips down.
        advance(kOpeningDelaysSeconds);
        EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        // A further pump after the replies, before tips and alerts are cleared.
        pumpFor(150);
        // A screen's own opening tip or alert is no part of the cast.
        ToastCenter::shared().dismiss();
        // Presses the first button of up to three alerts in turn, for screens whose first alert is
        // followed by another; the loop stops when none is shown or the shown one has no buttons.
        for (int i = 0; i < 3 && shownAlert() && !alertButtons().empty(); ++i) pressAlertButton(alertButtons().front());
        // A screen that opens with the keyboard up: a user puts it away (a tap above it) before
        // pressing what lies under it.
        if (Keyboard::isShown()) {
            tapAt(160, 200);
            EXPECT_FALSE(Keyboard::isShown());
        }
        // Null for a row whose screen is not a BaseBoard, which the test then asserts against.
        return dynamic_cast<BaseBoard*>(screen.get());
    }
};

TEST_P(CastOnEveryScreenTest, APressCastsReleasesOpensTheChooserAndReportsAFailure)
{
    signIn();
    startApp();
    BaseBoard* screen = open();
    ASSERT_NE(screen, nullptr);
    // The button's target must be the screen just opened, so presses are handled by it and not by
    // a screen beneath it.
    ASSERT_EQ(castButton()->target(), screen);

    // A press answered with a lesson casts: the cast-done tip shows, the button becomes selected
    // and a cast datagram goes out.
    press(lessonReply());
    EXPECT_EQ(tipText(), kCastDone);
    EXPECT_TRUE(castButton()->isSelected());
    EXPECT_EQ(datagramKindsOnceCome("cast"), "cast");
    advance(1);

    // With the button selected, a no-lesson answer releases the cast, deselects the button and
    // sends cast stop.
    press(noLesson());
    EXPECT_EQ(tipText(), kReleaseDone);
    EXPECT_FALSE(castButton()->isSelected());
    EXPECT_EQ(datagramKindsOnceCome("cast stop"), "cast stop");
    advance(1);

    // With the button not selected, a no-lesson answer opens the chooser instead, and a tap at 10,
    // 500 closes it.
    press(noLesson());
    EXPECT_TRUE(chooserOpen());
    tapAt(10, 500);
    EXPECT_FALSE(chooserOpen());
    advance(1);

    // An empty reply is a failure: only the failed tip shows, no alert appears and the datagram
    // kinds stay at the last cast stop, so nothing new was sent.
    press(Value());
    EXPECT_EQ(tipText(), AppHarness::kCastFailed);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(datagramKinds(), "cast stop");
}

// Each test instance is named by its class name, which as an identifier is a valid test name.
INSTANTIATE_TEST_SUITE_P(CastOnEveryScreen, CastOnEveryScreenTest, ::testing::ValuesIn(rowNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- screens that cover the whole window ----

class CastButtonAfterACoverTest : public ScreenCastHarness {
protected:
    // Whether a tap on the button's middle reaches the button: it shows and nothing lies over it.
    bool buttonInFront() const
    {
        Rect frame = castButton()->frame();
        // Climbs from the view hit at the button's middle through its superviews; reaching null
        // means something else would take the tap.
        View* hit = Window::hitTestScreen({frame.x + frame.width / 2, frame.y + frame.height / 2});
        while (hit && hit != castButton()) hit = hit->superview();
        // This check does not look at the button's hidden flag, only that the hit lands in the
        // button and that the button is in the test window.
        return hit != nullptr && castButton()->window() == window();
    }
};

TEST_F(CastButtonAfterACoverTest, TheButtonShowsAgainOnceTheScreenThatCoveredItCloses)
{
    struct Case {
        const char* what;
        // Opens the covering screen over the screen in front, and later closes it.
        std::function<void(ViewController& under)> open;
        std::function<void(ViewController& under)> close;
    };
    // Declared outside the cases so the photo browser's thumbnail outlives the lambda that adds it
    // and stays alive until the test ends.
    std::shared_ptr<ImageView> thumbnail;
    const Case cases[] = {
        {"the image picker", [](ViewController& under) { under.present(make<ImagePicker>(), true); },
         [](ViewController& under) { under.dismiss(true); }},
        {"the playback screen",
         [this](ViewController& under) {
             auto playback = make<RoPlaybackCourseViewController>();
             playback->setCourse_id("9");
             playback->setVideoType("4");
             playback->setSchoolServerAddress(schoolUrl());
             under.present(playback, true);
             // Its panes come with the reply naming the recordings.
             EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
             // The playback screen must be presented by the screen beneath it once its replies are
             // handled.
             EXPECT_NE(playback->presentingViewController(), nullptr);
         },
         [](ViewController& under) { under.dismiss(true); }},
        {"the photo browser",
         [&](ViewController& under) {
             thumbnail = make<ImageView>(Rect{10, 100, 60, 60});
             under.view()->addSubview(thumbnail);
             ZoPhotoBrowser::showPictures(Value::array({Value::dict({{"url", schoolUrl() + "p.png"}})}), *thumbnail, 0);
         },
         [](ViewController&) {
             // A tap on the browser closes it, and the toast it leaves is dismissed so it cannot
             // cover the button.
             UserInput::tap({160, 284});
             ToastCenter::shared().dismiss();
         }},
    };
    signIn();
    startApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from whatever screen is in front after the previous case closed.
        ViewController* under = visibleScreen();
        ASSERT_NE(under, nullptr);
        ASSERT_TRUE(buttonInFront());
        c.open(*under);
        advance(1);
        EXPECT_FALSE(buttonInFront());
        c.close(*under);
        // Every case waits past the photo browser's shrink duration, so the button check runs
        // after any closing animation has ended.
        advance(PhotoView::kShrinkDuration + 1);
        EXPECT_TRUE(buttonInFront());
    }
}

}  // namespace
