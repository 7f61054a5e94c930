/*
 * Tests the recorded-lesson playback screen through the harness. Covered: the clock-text
 * formatter; the requests the screen sends for addresses, the play count and the index, and how it
 * reacts to each reply; how the lesson type picks which pane is shown, which one drives the bar
 * and which one has sound; the bars' auto-hide; full screen; the thumbnail strip and its marks;
 * long server texts in the notice; orientation; and keep-awake. Most cases call open() with a
 * type, the addresses' reply and, where given, the index's reply. They then drive the screen with
 * updateTopHud reports, taps and slider releases, and move time with advance(). A last suite
 * checks that Escape closes several screens and popups as their own close buttons do.
 */
#include "PlaybackScreenHarness.h"
#include "platform/device/KeepAwake.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "views/PlaybackController/PlaybackTimeFormat.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"
#include "support/LongNoticeTexts.h"
#include "platform/base/FileIo.h"
#include "platform/ui/MovieOpener.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/PreviewController.h"
#include "platform/ui/UserInput.h"
#include "timetable/StarPopupView.h"
#include "views/PlaybackController/PlayViewController.h"
#include "support/OnePagePdf.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace platform;
using namespace playback_test;

namespace {

// Seconds are cut, not rounded: 75.9 gives "1:15". An hour or more adds an hours field: 3725 is 1
// h, 2 min and 5 s, so "1:02:05". Negative and NaN inputs give "0:00". The largest float must
// still come out as finite clock text.
TEST(PlaybackTimeFormatTest, MinutesHoursAndTheEnds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{75.9, "1:15"},
                                           {3725, "1:02:05"},
                                           {3600, "1:00:00"},
                                           {-3, "0:00"},
                                           {std::nan(""), "0:00"},
                                           {0, "0:00"},
                                           {3.4028234663852886e38, "2562047788015215:30:07"}})
        EXPECT_EQ(formatPlaybackTime(c.seconds), c.text) << c.seconds;
    // With the second argument the text gets a leading minus. Yet 0.4 s shows as "0:00" with no
    // sign, because the seconds cut to zero.
    EXPECT_EQ(formatPlaybackTime(30, true), "-0:30");
    EXPECT_EQ(formatPlaybackTime(0.4, true), "0:00");
}

class PlaybackScreenTest : public PlaybackScreenHarness {
protected:
    // Whether `view` is on a window in front of `other` on it.
    static bool liesOver(View* view, View* other)
    {
        // Views on no window or on different windows never count as lying over each other.
        if (!view || !view->window() || !other || other->window() != view->window()) return false;
        Window* window = view->window();
        // Climbs from v to its ancestor that sits directly on the window, then gives that
        // ancestor's index among the window's subviews. A later subview is drawn in front, so the
        // larger index is on top.
        auto top = [&](View* v) {
            while (v->superview() && v->superview() != window) v = v->superview();
            const auto& all = window->subviews();
            return std::find_if(all.begin(), all.end(), [&](auto& s) { return s.get() == v; }) - all.begin();
        };
        return top(view) > top(other);
    }
};

// Both addresses are empty here. The addresses request must still carry only course_id and no
// sessionId header, while the play-count request carries its three ids with the session header.
TEST_F(PlaybackScreenTest, AddressesByCourseIdOnlyAndThePlayCountWithTheSession)
{
    open("4", urls(Value(""), Value("")));
    auto sent = requestsTo(kUrlsPath).front();
    EXPECT_EQ(sent.fields, (schoolsim::SimFields{{"course_id", "rec-1"}}));
    for (auto& [name, value] : sent.headers) EXPECT_NE(name, "sessionId");
    auto count = requestsTo(kCountPath).front();
    EXPECT_EQ(count.fields, (schoolsim::SimFields{{"courseId", "301"}, {"courseSchedId", "9"}, {"id", "7"}}));
    bool session = false;
    for (auto& [name, value] : count.headers)
        if (name == "sessionId") session = value == "s1";
    EXPECT_TRUE(session);
    // With both addresses empty the screen shows the both-missing toast but stays up with both
    // pane controllers made.
    EXPECT_EQ(HudToast::shared().text(), "两路回放视频地址皆不存在!");
    EXPECT_FALSE(dismissed());
    ASSERT_NE(screen->courseVideoController(), nullptr);
    ASSERT_NE(screen->coursewareController(), nullptr);
}

// Type "2" shows only the teacher pane. Both panes open and fail, but exactly one "not found"
// notice appears, from the shown pane.
TEST_F(PlaybackScreenTest, WithBothAddressesEmptyThePanesAreStillMadeAndTheShownOneAlerts)
{
    open("2", urls(Value(""), Value("")));
    EXPECT_EQ(HudToast::shared().text(), "两路回放视频地址皆不存在!");
    ASSERT_NE(teacher(), nullptr);
    ASSERT_NE(courseware(), nullptr);
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(opened(*courseware()));
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(ViewQuery::allWithText("教室视频不存在！").size(), 1u) << "the hidden courseware pane says nothing";
    EXPECT_NE(screen->bottomBar(), nullptr);
    EXPECT_FALSE(dismissed());
}

// Each address is text but not a web address. Neither engine gets a path, and both panes show
// their notice, so the count is two. Because the text is non-empty it still counts as an address:
// the toast is not the both-missing one, and the teacher pane drives the bar.
TEST_F(PlaybackScreenTest, OnlyWebAddressesReachAPaneYetAnyOtherTextStillCountsAsAnAddress)
{
    for (const char* address : {"rtmp://127.0.0.1/live/lesson", "file:///tmp/lesson.mp4", "/tmp/lesson.mp4",
                                "ftp://127.0.0.1/lesson.mp4", "http://"}) {
        SCOPED_TRACE(address);
        sim().http().clearScripts();
        AlertView::dismissAll();
        open("4", urls(Value(address), Value(address)));
        EXPECT_EQ(teacher()->engine().path(), "");
        EXPECT_EQ(courseware()->engine().path(), "");
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(opened(*courseware()));
        EXPECT_EQ(ViewQuery::allWithText("教室视频不存在！").size(), 2u) << "both panes failed to open";
        // The reply's text is what the screen tests: the teacher pane has an address and drives.
        EXPECT_NE(HudToast::shared().text(), "两路回放视频地址皆不存在!");
        // A courseware report leaves the label at "00:00"; only the teacher's report, 5 of 30,
        // moves it to "0:05".
        screen->updateTopHud(5, 30, "courseware");
        EXPECT_EQ(screen->progressLabel()->text(), "00:00");
        screen->updateTopHud(5, 30, "coursevideo");
        EXPECT_EQ(screen->progressLabel()->text(), "0:05");
        screen->dismiss(false);
    }
    // Real lesson files over HTTP do reach both engines as paths.
    open("4", lessonUrls());
    EXPECT_EQ(teacher()->engine().path(), media("lesson-teacher.mp4"));
    EXPECT_EQ(courseware()->engine().path(), media("lesson-courseware.mp4"));
}

// Every reply other than usable addresses closes the screen. STATUS "1" shows the server's ERRMSG,
// "2" shows a fixed notice, an unknown status such as "5" shows nothing, and a dropped connection
// shows the network notice.
TEST_F(PlaybackScreenTest, AnythingButAddressesShowsItsNoticeAndLeaves)
{
    struct Case {
        Value reply;   // absent: the connection drops
        const char* notice;
    };
    for (const Case& c : std::vector<Case>{
             {Value::dict({{"STATUS", Value("1")}, {"ERRMSG", Value("课程不存在")}}), "课程不存在"},
             {Value::dict({{"STATUS", Value("2")}}), "暂无回放数据记录"},
             {Value::dict({{"STATUS", Value("5")}}), ""},
             {Value(), "获取回放视频路径失败，请检查手机网络！"}}) {
        HudToast::shared().hide();
        sim().http().clearScripts();
        // The play count is still sent for each case, so the test waits for one more count request
        // than before.
        const size_t counts = requestsTo(kCountPath).size();
        if (c.reply.isAbsent()) {
            dropConnection(kUrlsPath);
        } else {
            reply(kUrlsPath, c.reply);
        }
        // The screen is built and presented by hand rather than through open(), with the server
        // address and type set first.
        screen = make<RoPlaybackCourseViewController>();
        screen->setSchoolServerAddress(base());
        screen->setVideoType("4");
        root->present(screen, false);
        ASSERT_TRUE(pumpUntil([&] { return requestsTo(kCountPath).size() == counts + 1 && repliesHandled(); }));
        ASSERT_TRUE(pumpUntil([&] { return !HudToast::shared().isSpinning(); }));
        // The notice lies over the leaving screen, where it can be read for its whole time.
        if (*c.notice) {
            EXPECT_TRUE(liesOver(HudToast::shared().hudView(), screen->view())) << c.notice;
        }
        advance(ViewController::kPresentDuration);
        EXPECT_TRUE(dismissed()) << c.notice;
        if (*c.notice) {
            EXPECT_EQ(HudToast::shared().text(), c.notice);
            // kPresentDuration has already passed. Advancing to 0.05 s short of kHideAfter checks
            // that the notice outlives the dismissal until its own hide time.
            advance(HudToast::kHideAfter - ViewController::kPresentDuration - 0.05);
            ASSERT_TRUE(HudToast::shared().isShowing()) << c.notice;
            EXPECT_NE(HudToast::shared().hudView()->window(), nullptr) << c.notice;
        } else {
            EXPECT_FALSE(HudToast::shared().isShowing());
        }
    }
}

// Table of type × teacher/courseware address (a URL, the empty string, or absent). Each row gives
// whether the lower pane shows, whether the teacher engine has the sound, whether the screen
// leaves, what the upper pane opens, and which pane feeds the bar. Type "3" puts the courseware
// address in the upper pane. An empty teacher address hands the bar and sound to the courseware
// pane, while an absent one does not. Type "9" leaves.
TEST_F(PlaybackScreenTest, TheTypeSetsThePanesTheirFramesTheBarsAndTheSound)
{
    const Value absent;
    const std::string tUrl = "http://127.0.0.1:9/t.mp4", wUrl = "http://127.0.0.1:9/w.mp4";
    const Value t = Value(tUrl), w = Value(wUrl);
    struct Case {
        const char* type;
        Value teacher, courseware;
        bool coursewareShown, teacherAudio, dismissed;
        std::string teacherPath;   // what the upper pane opens
        const char* drives;        // the pane whose reports feed the bar
    };
    for (const Case& c : std::vector<Case>{{"2", t, w, false, true, false, tUrl, "coursevideo"},
                                           {"2", Value(""), w, false, false, false, "", "courseware"},
                                           {"2", absent, w, false, true, false, "", "coursevideo"},
                                           {"3", t, w, false, true, false, wUrl, "coursevideo"},
                                           {"3", Value(""), w, false, false, false, wUrl, "coursevideo"},
                                           {"3", absent, w, false, true, false, wUrl, "coursevideo"},
                                           {"3", t, Value(""), false, true, false, "", "courseware"},
                                           {"4", t, w, true, true, false, tUrl, "coursevideo"},
                                           {"4", Value(""), w, true, false, false, "", "courseware"},
                                           {"4", absent, w, true, true, false, "", "coursevideo"},
                                           {"4", t, Value(""), true, true, false, tUrl, "coursevideo"},
                                           {"4", t, absent, true, true, false, tUrl, "coursevideo"},
                                           {"9", t, w, false, true, true, tUrl, ""},
                                           {"9", absent, absent, false, true, true, "", ""}}) {
        sim().http().clearScripts();
        open(c.type, urls(c.teacher, c.courseware));
        // The top bar is made with the panes, for every type.
        ASSERT_TRUE(pumpUntil([&] { return screen->topBar() != nullptr; }));
        SCOPED_TRACE(std::string(c.type) + " teacher " + (c.teacher.isAbsent() ? "absent" : "\"" + c.teacher.toText() + "\"") +
                     " courseware " + (c.courseware.isAbsent() ? "absent" : "\"" + c.courseware.toText() + "\""));
        advance(ViewController::kPresentDuration);
        EXPECT_EQ(dismissed(), c.dismissed);
        // When the screen leaves, its panes, container and bottom bar are released. The top bar
        // survives but is detached.
        if (c.dismissed) {
            EXPECT_EQ(screen->courseVideoController(), nullptr) << "the panes go with the screen";
            EXPECT_EQ(screen->videoContainerView(), nullptr);
            EXPECT_EQ(screen->topBar()->superview(), nullptr);
            EXPECT_EQ(screen->bottomBar(), nullptr);
            continue;
        }
        EXPECT_EQ(screen->courseVideoController()->engine().path(), c.teacherPath);
        // Exactly one engine carries sound: the courseware's setting is always the opposite of the
        // teacher's.
        EXPECT_EQ(screen->courseVideoController()->engine().audioEnabled(), c.teacherAudio);
        EXPECT_EQ(screen->coursewareController()->engine().audioEnabled(), !c.teacherAudio);
        // Each pane is half of the 524-point container, 262 high. The first bottom bar sits at 262
        // − 44 = 218, over the upper pane's foot. The second sits at 262 + 262 − 44 = 480.
        EXPECT_EQ(screen->videoContainerView()->frame(), Rect({0, 0, 320, 524}));
        EXPECT_EQ(screen->courseVideoController()->view()->frame(), Rect({0, 0, 320, 262}));
        EXPECT_EQ(screen->bottomBar()->frame(), Rect({0, 218, 320, 44}));
        EXPECT_EQ(screen->topBar()->frame(), Rect({0, 0, 320, 44}));
        EXPECT_EQ(screen->videoContainerView()->subviews().back().get(), screen->topBar()) << "over the upper pane";
        EXPECT_EQ(screen->coursewareController()->isViewLoaded() &&
                      screen->coursewareController()->view()->superview() != nullptr,
                  c.coursewareShown);
        if (c.coursewareShown) {
            EXPECT_EQ(screen->coursewareController()->view()->frame(), Rect({0, 262, 320, 262}));
            EXPECT_EQ(screen->bottomBarSecond()->frame(), Rect({0, 480, 320, 44}));
        } else {
            EXPECT_EQ(screen->bottomBarSecond(), nullptr);
        }
        EXPECT_EQ(screen->progressLabel()->text(), "00:00");
        EXPECT_EQ(screen->leftLabel()->text(), "00:00");
        // Only the driving pane's reports reach the bar.
        const std::string other = std::string(c.drives) == "coursevideo" ? "courseware" : "coursevideo";
        // A report from the non-driving pane must leave the label untouched. The driving pane's 5
        // of 30 then sets "0:05" and the duration label "0:30".
        screen->updateTopHud(4, 30, other);
        EXPECT_EQ(screen->progressLabel()->text(), "00:00");
        screen->updateTopHud(5, 30, c.drives);
        EXPECT_EQ(screen->progressLabel()->text(), "0:05");
        EXPECT_EQ(screen->leftLabel()->text(), "0:30");
        screen->dismiss(false);
    }
}

// The teacher drives here. The 10-of-40 report sets the slider to 10 / 40 = 0.25.
TEST_F(PlaybackScreenTest, TheDrivingPaneFeedsTheBarAndTheEndRuleRewinds)
{
    open("2", urls(Value(media("lesson-teacher.mp4")), Value("")));
    RoPlaybackCourseViewController& s = *screen;
    s.updateTopHud(10, 40, "courseware");
    EXPECT_EQ(s.progressLabel()->text(), "00:00") << "the other pane's reports are not shown";
    ASSERT_NE(s.countTimer(), nullptr) << "but they start the auto-hide";
    s.updateTopHud(10, 40, "coursevideo");
    EXPECT_EQ(s.progressLabel()->text(), "0:10");
    EXPECT_EQ(s.leftLabel()->text(), "0:40");
    EXPECT_FLOAT_EQ(s.progressSlider()->value(), 0.25f);
    // End rule cases. The report is duration − remaining, so 40 − 2.9 = 37.1. Remaining 2.9 or 1.2
    // of 40 stops both panes. Remaining 0.6 or 3.0 does not, nor does 1.5 of a 2.5 s lesson.
    struct Case {
        double remaining, duration;
        bool ends;
    };
    for (const Case& c : std::vector<Case>{{2.9, 40, true}, {1.2, 40, true}, {0.6, 40, false}, {3.0, 40, false},
                                           {1.5, 2.5, false}}) {
        // The button toggles. A second press is needed when the first one paused, so each case
        // starts with both panes playing.
        s.playButtonDidTouch();
        if (!s.playingBoth()) s.playButtonDidTouch();
        ASSERT_TRUE(s.playingBoth());
        s.updateTopHud(c.duration - c.remaining, c.duration, "coursevideo");
        EXPECT_EQ(!s.playingBoth(), c.ends) << c.remaining << " of " << c.duration;
        // When the rule fires the button shows the image named "pause"; otherwise it shows
        // "play-A".
        EXPECT_EQ(s.playButton()->currentBackgroundImage()->name(), c.ends ? "pause" : "play-A");
    }
}

// The first report starts the hide timer: the bars are still shown at 4.5 s and hidden by 5.1 s.
// All three bars hide together.
TEST_F(PlaybackScreenTest, BarsHideFiveSecondsAfterTheFirstReportAndATouchToggles)
{
    open("4", urls(Value(media("lesson-teacher.mp4")), Value(media("lesson-courseware.mp4"))));
    RoPlaybackCourseViewController& s = *screen;
    s.updateTopHud(1, 30, "coursevideo");
    advance(4.5);
    EXPECT_FALSE(s.topBar()->isHidden());
    advance(0.6);
    EXPECT_TRUE(s.topBar()->isHidden());
    EXPECT_TRUE(s.bottomBar()->isHidden());
    EXPECT_TRUE(s.bottomBarSecond()->isHidden());
    // A touch on hidden bars shows them and restarts the timer, so they are still shown 3.5 s
    // later and hidden by 4.1 s.
    s.touchesBegan(Touch{});
    EXPECT_FALSE(s.topBar()->isHidden());
    advance(3.5);
    EXPECT_FALSE(s.topBar()->isHidden());
    advance(0.6);
    EXPECT_TRUE(s.topBar()->isHidden());
    s.touchesBegan(Touch{});
    s.touchesBegan(Touch{});
    EXPECT_TRUE(s.topBar()->isHidden()) << "a touch on shown bars hides them";
}

// Each pane's full-screen button is toggled on and off in turn. The points give the strip, so its
// hiding and return can be checked.
TEST_F(PlaybackScreenTest, FullScreenTurnsTheContainerAndComesBackWithTheOtherPanePlaying)
{
    open("4", urls(Value(media("lesson-teacher.mp4")), Value(media("lesson-courseware.mp4"))), points({0, 5, 10}));
    RoPlaybackCourseViewController& s = *screen;
    ASSERT_NE(s.scrollView(), nullptr);
    for (bool teacher : {true, false}) {
        BarButtonItem& item = teacher ? *s.fullScreenBtn() : *s.fullScreenBtnCourseware();
        s.setCurrentFullScreen(item);
        EXPECT_TRUE(s.fullScreen());
        // In full screen the container takes the whole 320 × 568 screen while the bars are laid
        // out 568 wide. The slider widens to 568 − 165 = 403, the duration label sits at 568 − 60
        // = 508, and the bottom bar sits at 320 − 44 = 276.
        EXPECT_EQ(s.videoContainerView()->frame(), Rect({0, 0, 320, 568}));
        EXPECT_EQ(s.topBar()->frame(), Rect({0, 0, 568, 44}));
        EXPECT_EQ(s.progressSlider()->frame(), Rect({96, 2, 568 - 165, 44})) << "the slider widens";
        EXPECT_EQ(s.leftLabel()->frame(), Rect({568 - 60, 1, 60, 44})) << "the duration keeps to the right edge";
        EXPECT_EQ(s.bottomBar()->frame(), Rect({0, 276, 568, 44}));
        EXPECT_EQ(s.bottomBarSecond()->frame(), Rect({0, 480, 320, 44}));
        PlaybackPane* shown = teacher ? static_cast<PlaybackPane*>(s.courseVideoController()) : s.coursewareController();
        PlaybackPane* hidden = teacher ? static_cast<PlaybackPane*>(s.coursewareController()) : s.courseVideoController();
        EXPECT_FALSE(shown->view()->isHidden());
        EXPECT_TRUE(hidden->view()->isHidden());
        EXPECT_EQ(shown->view()->frame().width, 568);
        EXPECT_TRUE(s.scrollView()->isHidden());
        // The second toggle restores the half-height frames with the panes in their usual places.
        // The hidden pane is shown again, and the duration label returns to 320 − 60 = 260.
        s.setCurrentFullScreen(item);
        EXPECT_FALSE(s.fullScreen());
        EXPECT_EQ(s.videoContainerView()->frame(), Rect({0, 0, 320, 524}));
        EXPECT_EQ(s.leftLabel()->frame(), Rect({260, 1, 60, 44}));
        EXPECT_EQ(shown->view()->frame(), Rect({0, 0, 320, 262}));
        EXPECT_EQ(hidden->view()->frame(), Rect({0, 262, 320, 262}));
        EXPECT_FALSE(hidden->view()->isHidden());
        EXPECT_FALSE(s.scrollView()->isHidden());
        advance(0.3);
    }
}

// Three points at 0, 30 and 60 s give three thumbnails in a strip below the panes at y 524, with
// content 182 wide.
TEST_F(PlaybackScreenTest, TheIndexMarksExactSecondsAndSliderTargets)
{
    open("4", urls(Value(media("lesson-teacher.mp4")), Value(media("lesson-courseware.mp4"))), points({0, 30, 60}));
    RoPlaybackCourseViewController& s = *screen;
    ASSERT_EQ(s.scrollBtnArray().size(), 3u);
    EXPECT_EQ(s.scrollView()->frame(), Rect({0, 524, 320, 44}));
    EXPECT_EQ(s.scrollView()->contentSize().width, 182);
    // A report marks a thumbnail only when its whole second equals a point: 30.7 falls in second
    // 30 and marks the second thumbnail, while 45.2 matches none.
    s.updateTopHud(30.7, 90, "coursevideo");
    EXPECT_EQ(marked(), 1);
    s.setupScrollBtn(0);
    s.updateTopHud(45.2, 90, "coursevideo");
    EXPECT_EQ(marked(), 0) << "no exact second";
    // An explicit position marks the last point at or before it: 45.2 marks the 30 s thumbnail. 75
    // leaves the earlier mark of 0 unchanged.
    s.setScrollViewPosition(45.2, true);
    EXPECT_EQ(marked(), 1);
    s.setupScrollBtn(0);
    s.setScrollViewPosition(75, true);
    EXPECT_EQ(marked(), 0) << "nothing after the last";
}

// A slider release at 45.2 of 90 s marks the 30 s thumbnail only for type "4" with a courseware
// address given and its pane not spinning. Every other case leaves the mark where setupScrollBtn
// put it.
TEST_F(PlaybackScreenTest, ASliderReleaseMarksTheThumbnailBeforeItsTargetOnlyWithACoursewarePaneShown)
{
    struct Case {
        const char* type;
        Value courseware;
        bool spinning;   // the courseware pane opening or buffering
        int marked;      // 2: the mark stays where it was
    };
    // Absent addresses count as given, and their panes fail at once: no spinner turns.
    const Value absent;
    for (const Case& c : std::vector<Case>{{"4", absent, false, 1},
                                           {"4", absent, true, 2},
                                           {"4", Value(""), false, 2},
                                           {"2", absent, false, 2},
                                           {"3", absent, false, 2}}) {
        SCOPED_TRACE(std::string(c.type) + (c.spinning ? " spinning" : ""));
        sim().http().clearScripts();
        open(c.type, urls(absent, c.courseware), points({0, 30, 60}));
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(opened(*courseware()));
        // The teacher's spinner must be still first, so only the courseware spinner started by the
        // case can affect the release.
        ASSERT_TRUE(pumpUntil([&] { return !teacher()->activityIndicatorView()->isAnimating(); }));
        if (c.spinning) courseware()->activityIndicatorView()->startAnimating();
        screen->updateTopHud(30.7, 90, "coursevideo");
        // The mark is moved to the third thumbnail so that "stays" (2) can be told apart from a
        // new mark (1).
        screen->setupScrollBtn(2);
        HudToast::shared().hide();
        // The slider value is a fraction of the last reported duration: 45.2 / 90 maps back to
        // 45.2 s.
        screen->progressSlider()->setValue(static_cast<float>(45.2 / 90));
        screen->progressDidChange(*screen->progressSlider());
        EXPECT_EQ(marked(), c.marked);
        // A spinning courseware pane makes the release show the buffering notice instead.
        EXPECT_EQ(HudToast::shared().isShowing() ? HudToast::shared().text() : "", c.spinning ? kBuffering : "");
        screen->dismiss(false);
    }
}

// The index reply never closes the screen. STATUS "0" with an empty result gives an empty strip.
// Error statuses and a dropped connection give their notice and no strip. An unknown status such
// as "7" gives neither.
TEST_F(PlaybackScreenTest, AnIndexWithoutPointsGivesAnEmptyStripAndTheOthersANoticeAndNoStrip)
{
    struct Case {
        Value reply;   // absent: the connection drops
        const char* notice;
        bool strip;
    };
    for (const Case& c : std::vector<Case>{
             {Value::dict({{"STATUS", Value("0")}, {"result", Value::array()}}), "", true},
             {Value::dict({{"STATUS", Value("1")}, {"ERRMSG", Value("索引不存在")}}), "索引不存在", false},
             {Value::dict({{"STATUS", Value("2")}}), "暂无视频索引信息", false},
             {Value::dict({{"STATUS", Value("7")}}), "", false},
             {Value(), "获取视频索引信息失败，请检查手机网络！", false}}) {
        SCOPED_TRACE(c.notice);
        sim().http().clearScripts();
        HudToast::shared().hide();
        const size_t asked = requestsTo(kIndexPath).size();
        if (c.reply.isAbsent()) dropConnection(kIndexPath);
        // With the connection dropped no index reply is scripted, so Value() is passed as the
        // index argument.
        open("4", urls(Value(""), Value("")), c.reply.isAbsent() ? Value() : c.reply);
        ASSERT_TRUE(waitForRequestsTo(kIndexPath, asked + 1));
        auto sent = requestsTo(kIndexPath).back();
        // The index request carries exactly two fields, method and id, and no session header.
        EXPECT_EQ(sent.fields.size(), 2u);
        EXPECT_EQ(sent.field("method"), "getPicInfo");
        EXPECT_EQ(sent.field("id"), "res-1");
        EXPECT_FALSE(sent.hasHeader("sessionId"));
        // When the index gives no notice, the toast still shows the both-missing text left by the
        // empty addresses.
        EXPECT_EQ(HudToast::shared().text(), *c.notice ? c.notice : "两路回放视频地址皆不存在!");
        EXPECT_FALSE(dismissed()) << "the screen plays on";
        ASSERT_EQ(screen->scrollView() != nullptr, c.strip);
        if (c.strip) {
            EXPECT_EQ(screen->scrollView()->frame(), Rect({0, 524, 320, 44}));
            EXPECT_TRUE(screen->scrollBtnArray().empty());
            // Positioning an empty strip selects no thumbnail.
            screen->setScrollViewPosition(0, true);
            EXPECT_EQ(screen->selectedButton(), nullptr);
        }
        screen->dismiss(false);
    }
}

// A server's failure text in the addresses' or the index's reply, however long, shows as a
// notice of a few lines ending in "…" within the screen, laid out from a bounded head of it.
TEST_F(PlaybackScreenTest, AServersLongFailureTextShowsAFewLinesEndingInTheMark)
{
    // The same long ERRMSG is tried in the addresses' reply, which leaves the screen, and in the
    // index's reply, which keeps it.
    struct Place {
        const char* what;
        bool index;   // the index's reply, else the addresses'
    };
    const Rect bounds = MainScreen::bounds();
    for (const Place place : {Place{"the addresses' reply", false}, Place{"the index's reply", true}}) {
        for (const LongNoticeText& text : longNoticeTexts()) {
            SCOPED_TRACE(std::string(place.what) + ", " + text.what);
            sim().http().clearScripts();
            HudToast::shared().hide();
            const Value failure = Value::dict({{"STATUS", Value("1")}, {"ERRMSG", Value(text.text)}});
            // The count of characters laid out is taken before the open. The difference after a
            // full snapshot bounds the text measured for the notice, however long the server's
            // text.
            const size_t laidOutBefore = TextMeasurer::charactersLaidOut();
            if (place.index) {
                open("4", urls(Value(""), Value("")), failure);
            } else {
                // Here the failure stands in the addresses' reply itself, with no index reply.
                open("4", failure);
            }
            ASSERT_TRUE(HudToast::shared().isShowing());
            // The snapshot renders the whole screen, so any layout of the notice's text is
            // counted.
            Snapshot::ofScreen();
            EXPECT_LT(TextMeasurer::charactersLaidOut() - laidOutBefore, kMostCharactersLaidOutForANotice);

            const std::string shown = HudToast::shared().text();
            EXPECT_TRUE(shown.ends_with("…")) << shown.substr(0, 200);
            const View* hud = HudToast::shared().hudView();
            const auto labels = ViewQuery::allOfClass(*const_cast<View*>(hud), "Label");
            ASSERT_EQ(labels.size(), 1u);
            const auto* label = dynamic_cast<const Label*>(labels.front());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), shown);
            // The single label is at most four lines high, and the notice lies within the main
            // screen's bounds.
            EXPECT_LE(label->height(), 4 * TextMeasurer::lineHeight(label->font()) + 0.01);
            const Rect frame = hud->screenFrame();
            EXPECT_GE(frame.x, bounds.x);
            EXPECT_GE(frame.y, bounds.y);
            EXPECT_LE(frame.maxX(), bounds.maxX());
            EXPECT_LE(frame.maxY(), bounds.maxY());

            if (place.index) {
                EXPECT_FALSE(dismissed()) << "the screen plays on";
                screen->dismiss(false);
            } else {
                advance(ViewController::kPresentDuration);
                EXPECT_TRUE(dismissed());
            }
        }
    }
}

// Thumbnail width is 320 / 5 − 10 = 54. Up to the fifth (index 4) the strip stays at offset 0.
// Index 5 scrolls to 54 + 12 = 66, and index 6 to 2 × 54 + 18 = 126, one more step of 60.
TEST_F(PlaybackScreenTest, SevenThumbnailsScrollFromTheFifthOn)
{
    open("4", urls(Value(""), Value("")), points({0, 5, 10, 15, 20, 25, 30}));
    RoPlaybackCourseViewController& s = *screen;
    const double bw = 320.0 / 5 - 10;
    for (auto [index, offset] : std::vector<std::pair<int, double>>{{5, bw + 12}, {6, 2 * bw + 18}, {4, 0}, {2, 0}}) {
        s.setupScrollBtn(index);
        // The expected offset is truncated toward zero before comparing.
        EXPECT_EQ(s.scrollView()->contentOffset().x, std::trunc(offset)) << index;
    }
}

// The screen itself allows portrait only even though it autorotates. Its panes allow portrait and
// both landscapes, but not upside down.
TEST_F(PlaybackScreenTest, TheScreenStaysUprightWhileItsPanesWouldTurnAnyWayButUpsideDown)
{
    open("4", urls(Value(""), Value("")));
    EXPECT_EQ(screen->supportedOrientations(), unsigned(OrientationPortrait));
    EXPECT_TRUE(screen->shouldAutorotate());
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_EQ(screen->view()->backgroundColor(), Color::rgb(78, 78, 78));
    for (PlaybackPane* pane : {teacher(), courseware()}) {
        EXPECT_EQ(pane->supportedOrientations(),
                  unsigned(OrientationPortrait | OrientationLandscapeLeft | OrientationLandscapeRight));
        EXPECT_TRUE(pane->prefersStatusBarHidden());
    }
    EXPECT_TRUE(StatusBar::isHidden());
    // After a layout pass the main screen is still 320 wide, so the screen stayed upright.
    Window::layoutAll();
    EXPECT_EQ(MainScreen::bounds().width, 320);
}

TEST_F(PlaybackScreenTest, KeepAwakeIsOffAfterLeaving)
{
    open("4", urls(Value(media("lesson-teacher.mp4")), Value(media("lesson-courseware.mp4"))));
    // No report has come yet, so no hide timer is running.
    EXPECT_EQ(screen->countTimer(), nullptr);
    EXPECT_FALSE(KeepAwake::shared().isOn()) << "the panes switch it off when they come";
    screen->dismiss(false);
    EXPECT_FALSE(KeepAwake::shared().isOn());
    // Leaving releases the pane controllers.
    EXPECT_EQ(screen->courseVideoController(), nullptr);
    advance(2.5);   // the first play finds no pane
}

// Escape on the screens and popups that have a close, cancel or Done of their own: it closes each
// as a tap on that button does.
class PreviewedFile : public PreviewControllerDataSource {
public:
    // A preview source of exactly one item whose path is fixed at construction.
    explicit PreviewedFile(std::string path) : path_(std::move(path)) {}
    int numberOfPreviewItems(PreviewController&) override { return 1; }
    std::string previewItemPath(PreviewController&, int) override { return path_; }

private:
    std::string path_;
};

// Each case opens a screen or popup and returns its close control with a check for closed. The
// test closes it once by that control and once by Escape.
class EscapeClosesScreensTest : public PlaybackScreenHarness {
protected:
    void SetUp() override
    {
        PlaybackScreenHarness::SetUp();
        // The shared movie opener is reset to null after the harness's set-up, so these cases run
        // with none installed.
        MovieOpener::setShared(nullptr);
    }

    // What a case opens: the control that closes it, and whether it is closed.
    struct Opened {
        // Null when the case failed to open; the test stops on that.
        View* close = nullptr;
        std::function<bool()> closed;
    };
    struct Case {
        const char* name;
        std::function<Opened()> open;
    };

    // Opens a movie through MovieOpener. It is closed once the root is the visible screen again.
    Opened moviePlayer()
    {
        EXPECT_TRUE(MovieOpener::open(media("lesson-teacher.mp4"), root.get()));
        advance(ViewController::kPresentDuration);
        auto* player = dynamic_cast<MoviePlayerViewController*>(visibleScreen());
        // Any other screen in front means the player did not open, and an empty Opened is
        // returned.
        if (!player) return {};
        return {player->doneButton(), [this] { return visibleScreen() == root.get(); }};
    }
    Opened landscapeMovieScreen()
    {
        auto player = PlayViewController::initWithContentURL(media("lesson-teacher.mp4"));
        root->present(player, false);
        advance(ViewController::kPresentDuration);
        return {player->doneButton(), [this] { return visibleScreen() == root.get(); }};
    }
    // Plays the teacher-only lesson for 0.5 s. When barsHidden is set it plays 6 s more, past the
    // 5 s auto-hide after the first report.
    Opened recordedLesson(bool barsHidden)
    {
        open("2", urls(Value(media("lesson-teacher.mp4")), Value("")));
        if (!opened(*teacher()) || !playFor(0.5)) return {};
        if (barsHidden) {
            // The bars hide themselves a while after the first report.
            if (!playFor(6)) return {};
            EXPECT_TRUE(screen->bottomBar()->isHidden());
        }
        // The close control is the back item's button on the bottom bar. Closed means the screen
        // was dismissed.
        return {screen->bottomBar()->buttonFor(*screen->backBtn()), [this] { return dismissed(); }};
    }
    Opened documentPreview()
    {
        const std::string path = dataDir() + "/lesson.pdf";
        // Writes a one-page 300 × 400 PDF into the data directory for the preview to open.
        EXPECT_TRUE(FileIo::writeAtomically(path, onePagePdf(300, 400, "BT /F1 24 Tf 20 200 Td (x) Tj ET"), false));
        auto preview = make<PreviewController>();
        preview->setTitle("lesson.pdf");
        // The member holds a reference to the data source for as long as the fixture lives.
        source = std::make_shared<PreviewedFile>(path);
        preview->setDataSource(source);
        root->present(preview, false);
        advance(ViewController::kPresentDuration);
        // The close control is looked up by its title only after the preview reports it has
        // opened.
        EXPECT_TRUE(pumpUntil([&] { return preview->isOpened(); }));
        return {ViewQuery::findText(*preview->view(), PreviewController::kCloseTitle),
                [this] { return visibleScreen() == root.get(); }};
    }
    Opened ratingPopup()
    {
        auto popup = make<StarPopupView>(root->view()->bounds());
        popup->loadContent();
        root->view()->addSubview(popup);
        std::weak_ptr<View> shown = popup;
        View* close = nullptr;
        // The close button is the BaseButton whose current image is named "close"; if several
        // match, the last one wins.
        for (View* view : ViewQuery::allOfClass(*popup, "BaseButton")) {
            auto* button = dynamic_cast<Button*>(view);
            if (button && button->currentImage() && button->currentImage()->name() == "close") close = button;
        }
        // The weak pointer lets the check see the popup freed or detached without keeping it
        // alive.
        return {close, [shown] {
                    auto popupView = shown.lock();
                    return !popupView || !popupView->superview();
                }};
    }

    std::shared_ptr<PreviewedFile> source;
};

// Each case runs twice, first closed by its button and then by Escape. Both ways must leave the
// root as the visible screen.
TEST_F(EscapeClosesScreensTest, EscapeClosesEachAsItsOwnButtonDoes)
{
    const std::vector<Case> cases = {
        {"the movie player's Done", [this] { return moviePlayer(); }},
        {"the landscape movie screen's Done", [this] { return landscapeMovieScreen(); }},
        {"the recorded-lesson player's return", [this] { return recordedLesson(false); }},
        {"the document preview's close", [this] { return documentPreview(); }},
        {"the rating popup's close", [this] { return ratingPopup(); }},
    };
    for (const Case& c : cases) {
        for (bool byEscape : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byEscape ? ", by Escape" : ", by its button"));
            Opened opened = c.open();
            ASSERT_NE(opened.close, nullptr);
            ASSERT_FALSE(opened.closed());
            // Lays out every window before the input, so taps and Escape act on laid-out controls.
            Window::layoutAll();
            if (byEscape)
                EXPECT_TRUE(UserInput::pressEscape());
            else
                tap(*opened.close);
            advance(ViewController::kPresentDuration);
            EXPECT_TRUE(opened.closed());
            // If Escape failed to close it, the button is tapped so the next case starts from the
            // root screen.
            if (!opened.closed()) {
                // Closed by its button, so that the next case starts from the root screen.
                tap(*opened.close);
                advance(ViewController::kPresentDuration);
            }
            ASSERT_EQ(visibleScreen(), root.get());
        }
    }
}

// The recorded-lesson player's bars hide themselves as it plays: Escape still leaves it.
TEST_F(EscapeClosesScreensTest, EscapeLeavesTheRecordedLessonWhileItsBarsAreHidden)
{
    // Bars hidden by the auto-hide must not stop Escape from leaving.
    Opened opened = recordedLesson(true);
    ASSERT_NE(opened.close, nullptr);
    EXPECT_TRUE(UserInput::pressEscape());
    advance(ViewController::kPresentDuration);
    EXPECT_TRUE(opened.closed());
}

}  // namespace
