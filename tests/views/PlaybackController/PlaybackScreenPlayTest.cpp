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

#include <cmath>
#include <functional>

using namespace platform;
using namespace playback_test;

namespace {

class PlaybackScreenPlayTest : public PlaybackScreenHarness {
protected:
    // Type "4" with both videos, both panes opened and playing past the first play.
    RoPlaybackCourseViewController& openPlaying()
    {
        // Waits until the simulator has seen one request to kIndexPath before the panes are
        // checked; the checks are EXPECTs rather than ASSERTs because googletest's fatal
        // assertions only work in functions returning void, and this one returns the screen.
        open("4", lessonUrls());
        EXPECT_TRUE(waitForRequestsTo(kIndexPath, 1));
        EXPECT_TRUE(opened(*teacher()));
        EXPECT_TRUE(opened(*courseware()));
        EXPECT_TRUE(playFor(2.2));
        return *screen;
    }
    // Plays on until neither pane buffers: the bytes come in real time, the panes' clocks on the
    // test clock, so each step first waits for enough to be decoded.
    [[nodiscard]] bool untilSpinnersRest()
    {
        // A pane is buffering while its spinner animates; the screen's own rules, not the engine,
        // decide that.
        auto buffering = [](PlaybackPane* pane) { return pane->activityIndicatorView()->isAnimating(); };
        // A pane counts as filled when its engine doesn't buffer, holds more than its minimum
        // buffered duration, or has reached the end, so a short clip's tail never keeps the loop
        // waiting.
        auto filled = [](PlaybackPane* pane) {
            const PlayerEngine& engine = pane->engine();
            return !engine.buffered() || engine.bufferedDuration() > engine.minBufferedDuration() || engine.reachedEnd();
        };
        // At most 100 steps of 0.02 s, 2 s of test clock in all, before giving up with false; each
        // step first waits in real time for both panes to be filled.
        for (int step = 0; step < 100; ++step) {
            if (!buffering(teacher()) && !buffering(courseware())) return true;
            if (!pumpUntil([&] { return filled(teacher()) && filled(courseware()); })) return false;
            if (!playFor(0.02)) return false;
        }
        return false;
    }
    // Plays on in short steps, each once the panes have what they need, until the condition holds.
    [[nodiscard]] bool playUntil(const std::function<bool()>& condition)
    {
        // Each of up to 200 steps checks the condition, lets the spinners rest, then plays 0.02 s;
        // the condition is checked once more after the last step.
        for (int step = 0; step < 200; ++step) {
            if (condition()) return true;
            if (!untilSpinnersRest() || !playFor(0.02)) return false;
        }
        return condition();
    }
    // The value is a share of the duration: 0.5 of a 30 s lesson asks for 15 s. Setting the value
    // alone moves nothing; progressDidChange is the release the screen acts on.
    void releaseSliderAt(float value)
    {
        screen->progressSlider()->setValue(value);
        screen->progressDidChange(*screen->progressSlider());
    }
};

// Every delegate call a pane makes, in order.
struct PaneSpy : RoPlaybackCourseVideoDelegete, RoPlaybackCoursewareDelegete {
    // Each call appends its token, so one string comparison checks both the order and the count of
    // calls.
    std::string trace;
    void exchangeVideoCourseware(bool teacher) override { trace += teacher ? "exchange:true;" : "exchange:false;"; }
    void hideBottomBar() override { trace += "hide;"; }
};

TEST_F(PlaybackScreenPlayTest, TypeFourOverHttpPlaysBothPanesAndTheSliderMovesBoth)
{
    RoPlaybackCourseViewController& s = openPlaying();
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
    // Only the teacher pane is heard in type "4"; the courseware pane plays muted.
    EXPECT_TRUE(teacher()->engine().audioEnabled());
    EXPECT_FALSE(courseware()->engine().audioEnabled());
    // Seven points a 5 s step apart cover 0 to 30 s.
    ASSERT_EQ(s.playbackPointArray().size(), 7u) << "a point every 5 s";
    EXPECT_NE(s.progressLabel()->text(), "00:00");
    EXPECT_EQ(s.leftLabel()->text(), formatPlaybackTime(teacher()->engine().duration())) << "the duration";
    EXPECT_GT(s.progressSlider()->value(), 0.0f);

    releaseSliderAt(0.5f);
    ASSERT_TRUE(playFor(0.5));
    // Each pane lands on its own picture near the middle (the courseware pane, without sound,
    // at the key frame before it), once the bytes there have come.
    const double middle = s.duration() / 2;
    ASSERT_TRUE(playUntil([&] {
        return std::abs(teacher()->engine().moviePosition() - middle) <= 1.5 &&
               std::abs(courseware()->engine().moviePosition() - middle) <= 1.5;
    }));
    EXPECT_NEAR(teacher()->engine().moviePosition(), middle, 1.5);
    EXPECT_NEAR(courseware()->engine().moviePosition(), middle, 1.5);
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
    // Points at 0, 5, 10 and 15 s give index 3 for the middle of a 30 s lesson.
    EXPECT_EQ(marked(), 3) << "the point at 15 s";
}

TEST_F(PlaybackScreenPlayTest, TheEndRulePausesAndRewindsTheDrivingPanes)
{
    struct Case {
        Value teacher;
        const char* report;
        bool teacherMoves, coursewareMoves;
    };
    // With a teacher address both panes rewind and the teacher pane reports; without one only the
    // courseware pane plays, reports and rewinds.
    for (const Case& c : std::vector<Case>{{Value(media("lesson-teacher.mp4")), "coursevideo", true, true},
                                           {Value(""), "courseware", false, true}}) {
        SCOPED_TRACE(c.report);
        sim().http().clearScripts();
        open("4", urls(c.teacher, Value(media("lesson-courseware.mp4"))));
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(opened(*courseware()));
        ASSERT_TRUE(playFor(3.5));
        ASSERT_TRUE(courseware()->playing());
        ASSERT_EQ(teacher()->playing(), c.teacherMoves);
        // A report of 27.1 s of 30 s from the driving pane fires the end rule at once: both panes
        // stop and the button shows the "pause" image.
        screen->updateTopHud(27.1, 30, c.report);
        EXPECT_FALSE(screen->playingBoth());
        EXPECT_EQ(screen->playButton()->currentBackgroundImage()->name(), "pause");
        // Each seek reports its end once the decoder has found the start.
        advance(0.2);
        // Pairs each pane with whether it must rewind; a pane that never played is left out of the
        // position checks.
        const auto moved = {std::pair{teacher(), c.teacherMoves}, std::pair{courseware(), c.coursewareMoves}};
        EXPECT_TRUE(pumpUntil([&] {
            // Back means the bar reads 0:00 and each moving pane stands within half a second of
            // the start.
            bool back = screen->progressLabel()->text() == "0:00";
            for (auto [pane, moves] : moved) back = back && (!moves || pane->engine().moviePosition() < 0.5);
            return back;
        }));
        ASSERT_TRUE(playFor(0.2));
        for (auto [pane, moves] : moved) {
            if (!moves) continue;
            EXPECT_FALSE(pane->playing());
            EXPECT_LT(pane->engine().moviePosition(), 0.5);
        }
        // The rewound pane's report brings the bar back to the start.
        EXPECT_EQ(screen->progressLabel()->text(), "0:00");
        EXPECT_FLOAT_EQ(screen->progressSlider()->value(), 0.0f);
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

// Transport streams with B-frames (the tool's default encoding: a keyframe every 10 s; and 8 s
// with one keyframe): the end rule takes the teacher video back to its first picture, the bar
// shows 0:00, and the play button plays it from the start.
TEST_F(PlaybackScreenPlayTest, TheEndRuleRewindsATransportStreamWithBFramesToItsStart)
{
    for (const char* clip : {"bframes-12s.ts", "bframes-8s.ts"}) {
        SCOPED_TRACE(clip);
        open("2", urls(Value(media(clip)), Value()));
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(playFor(1.5));
        const PlayerEngine& engine = teacher()->engine();
        ASSERT_TRUE(teacher()->playing());
        const double duration = engine.duration();
        // A report 1.5 s before the end fires the end rule, as in the previous test.
        screen->updateTopHud(duration - 1.5, duration, "coursevideo");
        EXPECT_FALSE(screen->playingBoth());
        advance(0.2);
        EXPECT_TRUE(pumpUntil([&] { return screen->progressLabel()->text() == "0:00"; }));
        ASSERT_TRUE(playFor(0.2));
        EXPECT_EQ(screen->progressLabel()->text(), "0:00");
        // Measured from the engine's startTime, so a stream whose timestamps don't begin at 0
        // still compares against 0.
        EXPECT_NEAR(engine.moviePosition() - engine.startTime(), 0.0, 1e-3);

        // The play button restarts the rewound pane from its first picture.
        screen->playButtonDidTouch();
        ASSERT_TRUE(playFor(2.0));
        EXPECT_TRUE(teacher()->playing());
        EXPECT_NEAR(engine.moviePosition() - engine.startTime(), 1.9, 0.3) << "plays from the start";
        EXPECT_EQ(screen->progressLabel()->text(), "0:01");
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
    }
}

TEST_F(PlaybackScreenPlayTest, ThePlayButtonGoesToTheShownPanesWithAnAddress)
{
    RoPlaybackCourseViewController& s = openPlaying();
    // The first touch pauses both panes and shows "pause"; the second plays both and shows
    // "play-A".
    s.playButtonDidTouch();
    EXPECT_EQ(s.playButton()->currentBackgroundImage()->name(), "pause");
    EXPECT_FALSE(teacher()->playing());
    EXPECT_FALSE(courseware()->playing());
    s.playButtonDidTouch();
    EXPECT_EQ(s.playButton()->currentBackgroundImage()->name(), "play-A");
    EXPECT_TRUE(teacher()->playing());
    EXPECT_TRUE(courseware()->playing());
    s.dismiss(false);
    advance(ViewController::kPresentDuration);

    // Without its address the courseware pane is never played; play stops its spinner.
    sim().http().clearScripts();
    open("4", urls(Value(media("lesson-teacher.mp4")), Value("")));
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(opened(*courseware()));
    ASSERT_TRUE(playFor(2.2));
    screen->playButtonDidTouch();
    EXPECT_FALSE(teacher()->playing());
    // A spinner started by hand stands for a pane waiting on bytes; the play button must stop it
    // without playing a pane that has no address.
    courseware()->activityIndicatorView()->startAnimating();
    screen->playButtonDidTouch();
    EXPECT_TRUE(teacher()->playing());
    EXPECT_FALSE(courseware()->activityIndicatorView()->isAnimating());
    EXPECT_FALSE(courseware()->playing());
    screen->dismiss(false);
    advance(ViewController::kPresentDuration);

    // Type "2": the hidden courseware pane gets nothing.
    sim().http().clearScripts();
    open("2", lessonUrls());
    ASSERT_TRUE(opened(*teacher()));
    ASSERT_TRUE(playFor(2.2, teacher()));
    // Two touches, pause then play, leave the teacher playing; the hidden courseware pane is
    // neither played nor paused.
    screen->playButtonDidTouch();
    screen->playButtonDidTouch();
    EXPECT_TRUE(teacher()->playing());
    EXPECT_FALSE(courseware()->playing());
}

TEST_F(PlaybackScreenPlayTest, ASliderReleaseMovesEachPaneWhoseSpinnersRest)
{
    struct Case {
        bool teacherSpins, coursewareSpins;
        bool teacherMoves, coursewareMoves;
    };
    openPlaying();
    // A spinning teacher pane keeps both panes where they are, while a spinning courseware pane
    // holds back only itself; either one brings up the buffering notice.
    for (const Case& c : std::vector<Case>{{false, false, true, true},
                                           {true, false, false, false},
                                           {false, true, true, false},
                                           {true, true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.teacherSpins) + std::to_string(c.coursewareSpins));
        // Each case starts from 0.1 of the lesson, about 3 s, so a later position beyond 15 s can
        // only come from the release at 0.7.
        releaseSliderAt(0.1f);
        ASSERT_TRUE(playFor(0.5));
        ASSERT_TRUE(untilSpinnersRest());
        const double teacherBefore = teacher()->engine().moviePosition(),
                     coursewareBefore = courseware()->engine().moviePosition();
        ASSERT_LT(teacherBefore, 6);
        ASSERT_LT(coursewareBefore, 6);
        HudToast::shared().hide();
        if (c.teacherSpins) teacher()->activityIndicatorView()->startAnimating();
        if (c.coursewareSpins) courseware()->activityIndicatorView()->startAnimating();
        releaseSliderAt(0.7f);
        // The spinners stop right after the release, so only their state at the moment of release
        // decides which pane moves.
        teacher()->activityIndicatorView()->stopAnimating();
        courseware()->activityIndicatorView()->stopAnimating();
        EXPECT_EQ(HudToast::shared().isShowing(), c.teacherSpins || c.coursewareSpins);
        if (HudToast::shared().isShowing()) {
            EXPECT_EQ(HudToast::shared().text(), kBuffering);
        }
        ASSERT_TRUE(playFor(0.5));
        ASSERT_TRUE(untilSpinnersRest());
        // 0.7 of 30 s is 21 s, well past the 15 s mark, while a pane left alone is still near 3 s.
        EXPECT_EQ(teacher()->engine().moviePosition() > 15, c.teacherMoves);
        EXPECT_EQ(courseware()->engine().moviePosition() > 15, c.coursewareMoves);
        EXPECT_TRUE(teacher()->playing());
        EXPECT_TRUE(courseware()->playing());
    }
}

TEST_F(PlaybackScreenPlayTest, FullScreenSetsTheFrameViewsLaterKeepsHiddenBarsHiddenAndPlaysTheOtherPaneOnReturn)
{
    RoPlaybackCourseViewController& s = openPlaying();
    s.playButtonDidTouch();
    ASSERT_FALSE(teacher()->playing());
    ASSERT_FALSE(courseware()->playing());
    // Bars hidden beforehand, to check that going full screen and back never shows them again.
    s.hideBottomBar();
    ASSERT_TRUE(s.topBar()->isHidden());
    for (bool teacherItem : {true, false}) {
        SCOPED_TRACE(teacherItem ? "upper bar's item" : "lower bar's item");
        PlaybackPane* shown = teacherItem ? teacher() : courseware();
        PlaybackPane* other = teacherItem ? courseware() : teacher();
        s.setCurrentFullScreen(teacherItem ? *s.fullScreenBtn() : *s.fullScreenBtnCourseware());
        EXPECT_EQ(other->frameView()->frame(), Rect({0, 0, 568, 320})) << "the hidden pane's at once";
        const Rect before = shown->frameView()->frame();
        if (!teacherItem) {
            EXPECT_EQ(before, Rect({0, 0, 320, 262})) << "the courseware pane's keeps its frame";
        }
        // The shown pane's frame changes late: still its old frame after 0.1 s, full screen by
        // 0.25 s.
        advance(0.1);
        EXPECT_EQ(shown->frameView()->frame(), before);
        advance(0.15);
        EXPECT_EQ(shown->frameView()->frame(), Rect({0, 0, 568, 320}));
        EXPECT_TRUE(s.topBar()->isHidden());
        EXPECT_TRUE(s.bottomBar()->isHidden());

        // AspectFill is set so the return's reset to AspectFit can be seen.
        shown->frameView()->setContentMode(ContentMode::AspectFill);
        s.setCurrentFullScreen(teacherItem ? *s.fullScreenBtn() : *s.fullScreenBtnCourseware());
        // The return plays the other pane though the screen's shared state is paused, so
        // playingBoth stays false.
        EXPECT_FALSE(shown->playing()) << "the shared state stays paused";
        EXPECT_TRUE(other->playing()) << "the other pane is played on return";
        EXPECT_EQ(shown->frameView()->contentMode(), ContentMode::AspectFit);
        EXPECT_EQ(shown->view()->frame(), Rect({0, 0, 320, 262}));
        EXPECT_EQ(other->view()->frame(), Rect({0, 262, 320, 262}));
        advance(0.25);
        EXPECT_EQ(shown->frameView()->frame(), Rect({0, 0, 320, 262}));
        EXPECT_EQ(other->frameView()->frame(), Rect({0, 0, 320, 262}));
        EXPECT_TRUE(s.topBar()->isHidden());
        EXPECT_TRUE(s.bottomBar()->isHidden());
        EXPECT_TRUE(s.bottomBarSecond()->isHidden());
        EXPECT_FALSE(s.playingBoth());
        // Paused again so the next item starts with both panes paused, as the first did.
        other->pause();
    }
}

TEST_F(PlaybackScreenPlayTest, ASliderReleaseWhileTheTeacherVideoStallsMovesNeitherPane)
{
    sim().http().script("files/media/lesson-teacher.mp4", schoolsim::SimScript::stalled());
    open("4", lessonUrls());
    // The held request keeps the teacher pane spinning for the whole test while the courseware
    // pane plays.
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
    // Only 0.3 s of play moved the courseware pane; the release asked for 15 s of 30.
    EXPECT_NEAR(courseware()->engine().moviePosition(), before + 0.3, 0.2) << "not moved to 15 s";
    EXPECT_TRUE(teacher()->activityIndicatorView()->isAnimating());
    screen->dismiss(false);
    // The stall is released only after the screen is gone, so the teacher pane never gets its
    // bytes.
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
    EXPECT_TRUE(playUntil([&] {
        return std::abs(teacher()->engine().moviePosition() - 21) <= 1.5 &&
               std::abs(courseware()->engine().moviePosition() - 21) <= 1.5;
    })) << "at " << teacher()->engine().moviePosition() << " and " << courseware()->engine().moviePosition();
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

    // Both panes start in AspectFill, so a reset to AspectFit shows which pane took the double
    // tap.
    teacher()->frameView()->setContentMode(ContentMode::AspectFill);
    courseware()->frameView()->setContentMode(ContentMode::AspectFill);
    // Beside the spinners, between the bars.
    const Point teacherPoint{80, 100}, coursewarePoint{80, 330};
    // Each single touch toggles the bars, so two touches leave them as they were.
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
    // The courseware pane's double tap sends exchange:false yet leaves its content mode in
    // AspectFill.
    EXPECT_EQ(courseware()->frameView()->contentMode(), ContentMode::AspectFill);

    // Waiting 0.5 s past a lone tap shows it wasn't the first half of a double tap: the bars
    // toggle and no call is made.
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
        // The pane has its media before the application leaves, so its return has a pane to play.
        ASSERT_TRUE(opened(*teacher()));
        ASSERT_TRUE(teacher()->engine().hasDecoder());
        // Leaving the foreground pauses the pane and lets the device sleep; coming back turns both
        // around.
        NoticeCenter::shared().post(Application::kWillResignActiveNotice);
        EXPECT_FALSE(KeepAwake::shared().isOn());
        EXPECT_FALSE(teacher()->playing());
        NoticeCenter::shared().post(Application::kDidBecomeActiveNotice);
        EXPECT_TRUE(KeepAwake::shared().isOn()) << "on again on return";
        EXPECT_TRUE(teacher()->playing()) << "plays again on return";
        screen->dismiss(false);
        advance(ViewController::kPresentDuration);
        // Dismissal switches KeepAwake off, shows the status bar again and drops the teacher
        // pane's controller.
        EXPECT_FALSE(KeepAwake::shared().isOn()) << "off once the screen has gone";
        EXPECT_FALSE(StatusBar::isHidden());
        EXPECT_EQ(screen->courseVideoController(), nullptr);
        // Cleared so the next type starts with no scripted replies.
        sim().http().clearScripts();
    }
}

}  // namespace
