// The playback screen with its panes really playing the simulator's lesson videos over
// loopback HTTP.
#include "PlaybackScreenHarness.h"
#include "platform/base/NoticeCenter.h"
#include "platform/device/Application.h"
#include "platform/device/KeepAwake.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "views/PlaybackController/PlaybackTimeFormat.h"

using namespace platform;
using namespace playback_test;

namespace {

class PlaybackScreenPlayTest : public PlaybackScreenHarness {
protected:
    // Type "4" with both videos, both panes opened and playing past the first play.
    RoPlaybackCourseViewController& openPlaying()
    {
        open("4", lessonUrls());
        EXPECT_TRUE(waitForRequestsTo(kIndexPath, 1));
        EXPECT_TRUE(opened(*teacher()));
        EXPECT_TRUE(opened(*courseware()));
        EXPECT_TRUE(playFor(2.2));
        return *screen;
    }
    void releaseSliderAt(float value)
    {
        screen->progressSlider()->setValue(value);
        screen->progressDidChange(*screen->progressSlider());
    }
};

// Every delegate call a pane makes, in order.
struct PaneSpy : RoPlaybackCourseVideoDelegete, RoPlaybackCoursewareDelegete {
    std::string trace;
    void exchangeVideoCourseware(bool teacher) override { trace += teacher ? "exchange:true;" : "exchange:false;"; }
    void hideBottomBar() override { trace += "hide;"; }
};

TEST_F(PlaybackScreenPlayTest, TypeFourOverHttpPlaysBothPanesAndTheSliderMovesBoth)
{
    RoPlaybackCourseViewController& s = openPlaying();
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
    EXPECT_TRUE(teacher()->engine().audioEnabled());
    EXPECT_FALSE(courseware()->engine().audioEnabled());
    ASSERT_EQ(s.playbackPointArray().size(), 7u) << "a point every 5 s";
    EXPECT_NE(s.progressLabel()->text(), "00:00");
    EXPECT_EQ(s.leftLabel()->text(), formatPlaybackTime(teacher()->engine().duration())) << "the duration";
    EXPECT_GT(s.progressSlider()->value(), 0.0f);

    releaseSliderAt(0.5f);
    ASSERT_TRUE(playFor(0.5));
    // Each pane lands on its own picture near the middle (the courseware pane, without sound,
    // at the key frame before it).
    const double middle = s.duration() / 2;
    EXPECT_NEAR(teacher()->engine().moviePosition(), middle, 1.5);
    EXPECT_NEAR(courseware()->engine().moviePosition(), middle, 1.5);
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
    EXPECT_EQ(marked(), 3) << "the point at 15 s";
}

TEST_F(PlaybackScreenPlayTest, ASliderReleaseWhileTheTeacherVideoStallsMovesNeitherPane)
{
    sim().http().script("files/media/lesson-teacher.mp4", schoolsim::SimScript::stalled());
    open("4", lessonUrls());
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount("files/media/lesson-teacher.mp4") >= 1; }));
    ASSERT_TRUE(opened(*courseware()));
    ASSERT_TRUE(playFor(2.2, courseware()));
    ASSERT_TRUE(teacher()->activityIndicatorView()->isAnimating());
    ASSERT_TRUE(courseware()->playing());
    // The teacher pane drives the bar; a report gives the slider its duration.
    screen->updateTopHud(1, 30, "coursevideo");
    HudToast::shared().hide();
    const double before = courseware()->engine().moviePosition();
    releaseSliderAt(0.5f);
    EXPECT_EQ(HudToast::shared().text(), kBuffering);
    ASSERT_TRUE(playFor(0.3, courseware()));
    EXPECT_NEAR(courseware()->engine().moviePosition(), before + 0.3, 0.2) << "not moved to 15 s";
    EXPECT_TRUE(teacher()->activityIndicatorView()->isAnimating());
    screen->dismiss(false);
    sim().http().releaseStalls();
}

TEST_F(PlaybackScreenPlayTest, AThumbnailMovesThePanesOnlyWhilePlayingAndNoneIsBuffering)
{
    RoPlaybackCourseViewController& s = openPlaying();
    ASSERT_EQ(s.scrollBtnArray().size(), 7u);
    auto positions = [&] {
        return std::make_pair(teacher()->engine().moviePosition(), courseware()->engine().moviePosition());
    };

    // Paused: the tap only marks the thumbnail and shows the bars.
    s.playButtonDidTouch();
    ASSERT_FALSE(s.playingBoth());
    ASSERT_TRUE(playFor(0.1));
    s.hideBottomBar();
    auto paused = positions();
    tap(*s.scrollBtnArray()[1]);
    EXPECT_EQ(marked(), 1);
    EXPECT_FALSE(s.topBar()->isHidden());
    EXPECT_FALSE(s.bottomBarSecond()->isHidden());
    ASSERT_TRUE(playFor(2.5));
    EXPECT_EQ(positions(), paused);
    EXPECT_FALSE(teacher()->playing());

    // Playing, the courseware pane buffering: a notice, nothing moves.
    s.playButtonDidTouch();
    ASSERT_TRUE(s.playingBoth());
    courseware()->activityIndicatorView()->startAnimating();
    HudToast::shared().hide();
    auto before = positions();
    tap(*s.scrollBtnArray()[4]);
    EXPECT_EQ(marked(), 4);
    EXPECT_EQ(HudToast::shared().text(), kBuffering);
    courseware()->activityIndicatorView()->stopAnimating();
    ASSERT_TRUE(playFor(0.3));
    EXPECT_LT(teacher()->engine().moviePosition(), before.first + 1) << "not moved to 20 s";
    EXPECT_LT(courseware()->engine().moviePosition(), before.second + 1);

    // Playing: both panes go to the thumbnail's second.
    tap(*s.scrollBtnArray()[4]);
    ASSERT_TRUE(playFor(2.3));
    EXPECT_NEAR(teacher()->engine().moviePosition(), 21, 1.5);
    EXPECT_NEAR(courseware()->engine().moviePosition(), 21, 1.5);
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
}

TEST_F(PlaybackScreenPlayTest, ADoubleTapTellsTheScreenWhichPaneAndASingleTapOnlyTogglesTheBars)
{
    RoPlaybackCourseViewController& s = openPlaying();
    auto spy = std::make_shared<PaneSpy>();
    screen->courseVideoController()->setDelegete(spy);
    screen->coursewareController()->setDelegete(spy);
    ASSERT_NE(teacher()->frameView(), nullptr);
    ASSERT_NE(courseware()->frameView(), nullptr);

    teacher()->frameView()->setContentMode(ContentMode::AspectFill);
    courseware()->frameView()->setContentMode(ContentMode::AspectFill);
    // Beside the spinners, between the bars.
    const Point teacherPoint{80, 100}, coursewarePoint{80, 330};
    const bool hidden = s.topBar()->isHidden();
    tap(teacherPoint);
    tap(teacherPoint);
    advance(0.5);
    EXPECT_EQ(spy->trace, "exchange:true;");
    EXPECT_EQ(teacher()->frameView()->contentMode(), ContentMode::AspectFit);
    EXPECT_EQ(s.topBar()->isHidden(), hidden) << "each touch of the two toggled the bars";
    tap(coursewarePoint);
    tap(coursewarePoint);
    advance(0.5);
    EXPECT_EQ(spy->trace, "exchange:true;exchange:false;");
    EXPECT_EQ(courseware()->frameView()->contentMode(), ContentMode::AspectFill);

    tap(coursewarePoint);
    advance(0.5);
    EXPECT_EQ(spy->trace, "exchange:true;exchange:false;") << "a single tap sends nothing";
    EXPECT_EQ(s.topBar()->isHidden(), !hidden);
    EXPECT_EQ(s.bottomBarSecond()->isHidden(), !hidden);
}

TEST_F(PlaybackScreenPlayTest, KeepAwakeAndTheStatusBarThroughBackgroundReturnAndLeaving)
{
    for (const char* type : {"2", "4"}) {
        SCOPED_TRACE(type);
        open(type, lessonUrls());
        EXPECT_TRUE(StatusBar::isHidden());
        EXPECT_FALSE(KeepAwake::shared().isOn()) << "a pane coming on screen switches it off";
        NoticeCenter::shared().post(Application::kWillResignActiveNotice);
        EXPECT_FALSE(KeepAwake::shared().isOn());
        NoticeCenter::shared().post(Application::kDidBecomeActiveNotice);
        EXPECT_TRUE(KeepAwake::shared().isOn()) << "on again on return";
        EXPECT_TRUE(teacher()->playing() || teacher()->engine().opening());
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
        EXPECT_FALSE(KeepAwake::shared().isOn()) << "off once the screen has gone";
        EXPECT_FALSE(StatusBar::isHidden());
        EXPECT_EQ(screen->courseVideoController(), nullptr);
        sim().http().clearScripts();
    }
}

}  // namespace
