// The shared control of the playback screen: the top bar fed by the driving pane's reports,
// play, pause and seek sent to the shown panes, the end rule, the bottom bars, the auto-hide
// of the bars and full screen.
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "views/PlaybackController/PlaybackTimeFormat.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

#include <numbers>

using namespace platform;

namespace {
// Fill of the top bar and bar tint of both bottom bars, so the three bars read as one control.
const Color kControlGrey = Color::rgb(78, 78, 78);
const char* const kBuffering = "正在缓冲中。。。请您耐心等待！";
// The count timer fires once a second, so the bars hide on the fifth tick, about five seconds
// after the count was last reset.
constexpr int kHideAfterTicks = 5;
// Shorter recordings would meet the end rule from their first report and rewind for ever.
constexpr double kShortestRecording = 3.0;

// Builds a transparent 12-point label that starts at "00:00" and keeps its font size rather than
// shrinking to fit. It is used for the elapsed and total times.
std::shared_ptr<Label> timeLabel(Rect frame, TextAlignment alignment, Color color)
{
    auto label = std::make_shared<Label>(frame);
    label->setBackgroundColor(Color::clear());
    label->setOpaque(false);
    label->setTextAlignment(alignment);
    label->setTextColor(color);
    label->setFont(Font::system(12));
    label->setAdjustsFontSizeToFitWidth(false);
    label->setText("00:00");
    return label;
}
}  // namespace

// True gives the teacher video pane and false the courseware pane. Either may be null, so every
// caller checks the result.
PlaybackPane* RoPlaybackCourseViewController::pane(bool teacher) const
{
    if (teacher) return courseVideoController_.get();
    return coursewareController_.get();
}

// Counts as buffering only when the pane exists, has an indicator and that indicator is animating.
// Seeks are refused while this holds.
bool RoPlaybackCourseViewController::spinning(const PlaybackPane* shown) const
{
    return shown && shown->activityIndicatorView() && shown->activityIndicatorView()->isAnimating();
}

// ---- bars ----

void RoPlaybackCourseViewController::addTopBar()
{
    // The slider's width of W - 165 leaves room for the button and elapsed label on the left (up
    // to x 96) and the total label on the right. The flexible width and left margin keep that
    // layout when full screen resizes the bar.
    const double W = MainScreen::bounds().width;
    topBar_ = std::make_shared<View>(Rect{0, 0, W, 44});
    topBar_->setBackgroundColor(kControlGrey);
    topBar_->setOpaque(true);
    playButton_ = std::make_shared<Button>(Rect{15, 10, 30, 30});
    playButton_->setBackgroundColor(Color::clear());
    playButton_->setBackgroundImageNamed("play-A");
    playButton_->setShowsTouchWhenHighlighted(true);
    playButton_->addTarget(this, &RoPlaybackCourseViewController::playButtonDidTouch, TouchUpInside);
    topBar_->addSubview(playButton_);
    progressLabel_ = timeLabel({46, 1, 50, 44}, TextAlignment::Center, Color::white());
    topBar_->addSubview(progressLabel_);
    progressSlider_ = std::make_shared<Slider>(Rect{96, 2, W - 165, 44});
    // The slider works in fractions of duration_. updateTopHud sets it to position / duration, and
    // progressDidChange multiplies it back into seconds.
    progressSlider_->setRange(0, 1);
    progressSlider_->setValue(0);
    // Non-continuous, so progressDidChange fires once when the thumb is released, giving one seek
    // per drag rather than one per movement.
    progressSlider_->setContinuous(false);
    progressSlider_->setAutoresizingMask(FlexibleWidth);
    progressSlider_->setMinimumTrackImageNamed("progress-A");
    progressSlider_->setMaximumTrackImageNamed("progress-B");
    progressSlider_->setThumbImageNamed("slider_thumb");
    progressSlider_->addTarget(this, &RoPlaybackCourseViewController::progressDidChange, ValueChanged);
    topBar_->addSubview(progressSlider_);
    leftLabel_ = timeLabel({W - 60, 1, 60, 44}, TextAlignment::Left, Color::rgb(128, 128, 128));
    leftLabel_->setAutoresizingMask(FlexibleLeftMargin);
    topBar_->addSubview(leftLabel_);
    // Over the upper pane; without panes there is no container and the bar is not shown.
    if (videoContainerView_) videoContainerView_->addSubview(topBar_);
}

// Both bars share the fixed and flexible space items, so addBottomBar must create them first. The
// container must exist, because the bar is added to it unchecked. Items run: 20-point gap, back,
// flexible space, full screen, 20-point gap.
std::shared_ptr<Toolbar> RoPlaybackCourseViewController::makeBottomBar(Rect frame, const std::shared_ptr<BarButtonItem>& back,
                                                                       const std::shared_ptr<BarButtonItem>& full)
{
    auto bar = std::make_shared<Toolbar>(frame);
    bar->setTintColor(Color::rgb(89, 180, 49));
    bar->setBarTintColor(kControlGrey);
    bar->setAlpha(1);
    bar->setItems({fixedSpaceItem_, back, spaceItem_, full, fixedSpaceItem_});
    videoContainerView_->addSubview(bar);
    return bar;
}

void RoPlaybackCourseViewController::addBottomBar()
{
    const Rect screen = MainScreen::bounds();
    fixedSpaceItem_ = BarButtonItem::fixedSpace(20);
    spaceItem_ = BarButtonItem::flexibleSpace();
    // The closures hold the controller weakly, so the buttons do not keep it alive, and a tap
    // after it is gone does nothing.
    std::weak_ptr<RoPlaybackCourseViewController> weak = sharedFrom(this);
    auto onBack = [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->back();
    };
    auto onFull = [weak](BarButtonItem& item) {
        if (auto self = weak.lock()) self->setCurrentFullScreen(item);
    };
    // Each bar gets its own pair of items. setCurrentFullScreen tells the two full-screen items
    // apart by identity to choose the main pane.
    backBtn_ = BarButtonItem::image("return-", BarButtonItem::Style::Done, onBack);
    fullScreenBtn_ = BarButtonItem::image("fullScreen", BarButtonItem::Style::Bordered, onFull);
    backBtnCourseware_ = BarButtonItem::image("return-", BarButtonItem::Style::Done, onBack);
    fullScreenBtnCourseware_ = BarButtonItem::image("fullScreen", BarButtonItem::Style::Bordered, onFull);
    // This places the bar at the foot of the upper pane, which is H/2 - 22 tall. For example, with
    // H 568 the bar sits at y 218, and its bottom at 262 equals 568/2 - 22.
    bottomBar_ = makeBottomBar({0, (screen.height - 44) / 2 - 44, screen.width, 44}, backBtn_, fullScreenBtn_);
}

void RoPlaybackCourseViewController::addBottomBarSecond()
{
    const Rect screen = MainScreen::bounds();
    // This puts the second bar at the foot of the lower pane, which ends at H - 44. For example,
    // with H 568 the bar sits at y 480 and ends at 524.
    bottomBarSecond_ =
        makeBottomBar({0, screen.height - 88, screen.width, 44}, backBtnCourseware_, fullScreenBtnCourseware_);
}

// ---- reports ----

void RoPlaybackCourseViewController::updateTopHud(double position, double duration, const std::string& type)
{
    // Only reports from the driving pane move the top bar: the teacher video when teacherUrl_ is
    // non-empty, otherwise the courseware. Reports from the other pane still start the timer.
    const bool teacherDrives = !isEmpty(teacherUrl_);
    if (type == (teacherDrives ? "coursevideo" : "courseware")) {
        setScrollViewPosition(position, false);
        leftTime_ = formatPlaybackTime(duration - position);
        // The end rule fires when the formatted remaining time reads 0:02 or 0:01. It runs before
        // duration_ and the slider are updated, so the controls still show this last report.
        if ((leftTime_ == "0:02" || leftTime_ == "0:01") && duration >= kShortestRecording) endOfPlayback(type);
        // Kept so progressDidChange can turn the slider fraction into seconds.
        duration_ = duration;
        if (progressSlider_) progressSlider_->setValue(static_cast<float>(position / duration));
        if (progressLabel_) progressLabel_->setText(formatPlaybackTime(position));
        if (leftLabel_) leftLabel_->setText(formatPlaybackTime(duration));
    }
    // The first report of any type starts the auto-hide count. Later reports leave the running
    // timer alone.
    if (!countTimer_) startCountTimer();
}

// Marks playback as stopped, so the next tap on the play button plays again, and rewinds the
// driving pane to 0. With type "4" and a courseware address, the courseware pane is rewound too,
// so both restart together.
void RoPlaybackCourseViewController::endOfPlayback(const std::string& type)
{
    playingBoth_ = false;
    // The stopped state shows "pause" and the playing state "play-A", matching playButtonDidTouch.
    if (playButton_) playButton_->setBackgroundImageNamed("pause");
    std::vector<PlaybackPane*> driving;
    if (type == "coursevideo") {
        driving.push_back(pane(true));
        if (videoType_ == "4" && !isEmpty(coursewareUrl_)) driving.push_back(pane(false));
    } else {
        driving.push_back(pane(false));
    }
    for (PlaybackPane* shown : driving) {
        if (!shown) continue;
        shown->pause();
        shown->setMoviePosition(0);
    }
}

// ---- play, pause, seek ----

void RoPlaybackCourseViewController::playButtonDidTouch()
{
    // Type "4" is the only case in which the courseware pane is played, paused and seeked along
    // with the teacher pane.
    const bool both = videoType_ == "4";
    auto stopSpinner = [](PlaybackPane* shown) {
        if (shown && shown->activityIndicatorView()) shown->activityIndicatorView()->stopAnimating();
    };
    // playingBoth_ decides the direction: a stopped screen starts, a playing one pauses.
    if (!playingBoth_) {
        playButton_->setBackgroundImageNamed("play-A");
        if (!isEmpty(teacherUrl_)) {
            if (pane(true)) pane(true)->play();
        } else {
            // Without a teacher address there is nothing to play; only the indicator is stopped.
            // That also makes spinning() false, so seeks are not refused for this pane.
            stopSpinner(pane(true));
        }
        if (both) {
            if (!isEmpty(coursewareUrl_)) {
                if (pane(false)) pane(false)->play();
            } else {
                stopSpinner(pane(false));
            }
        }
        playingBoth_ = true;
        return;
    }
    playButton_->setBackgroundImageNamed("pause");
    if (!isEmpty(teacherUrl_) && pane(true)) pane(true)->pause();
    if (both && !isEmpty(coursewareUrl_) && pane(false)) pane(false)->pause();
    playingBoth_ = false;
}

// The target is the slider fraction times duration_; for example, 0.25 of 600 seconds seeks to
// 150. The teacher seek is refused while the teacher pane spins. The courseware seek in type "4"
// needs both panes idle, and it also moves the index mark.
void RoPlaybackCourseViewController::progressDidChange(Control& control)
{
    auto& slider = static_cast<Slider&>(control);
    const double target = slider.value() * duration_;
    if (!isEmpty(teacherUrl_)) {
        if (!spinning(pane(true))) {
            if (pane(true)) pane(true)->setMoviePosition(target);
        } else {
            HudToast::shared().showFailure(kBuffering);
        }
    }
    if (videoType_ == "4" && !isEmpty(coursewareUrl_)) {
        if (!spinning(pane(true)) && !spinning(pane(false))) {
            // Passing isProgress as true lets the mark fall back to the preceding point when no
            // point matches the exact second.
            setScrollViewPosition(target, true);
            if (pane(false)) pane(false)->setMoviePosition(target);
        } else {
            HudToast::shared().showFailure(kBuffering);
        }
    }
}

// ---- auto-hide ----

void RoPlaybackCourseViewController::startCountTimer()
{
    // A report that lands once the screen is leaving starts nothing that would outlive it.
    if (disappearing_) return;
    // A repeating one-second timer. countTime_ counts its ticks since the last reset.
    countTimer_ = scheduleTimer(1.0, true, [this](Timer&) { timerCheckMethod(); });
    countTime_ = 0;
}

// On the fifth tick all three bars hide and the timer is parked by moving its fire date to the
// distant future. It stays scheduled, and touches or index taps wake it by moving the date to the
// distant past.
void RoPlaybackCourseViewController::timerCheckMethod()
{
    ++countTime_;
    debugLog("countTime %lld\n", static_cast<long long>(countTime_));
    // Only the exact fifth tick acts. Any later tick does nothing until the count is reset.
    if (countTime_ != kHideAfterTicks) return;
    for (View* bar : {topBar_.get(), static_cast<View*>(bottomBar_.get()), static_cast<View*>(bottomBarSecond_.get())})
        if (bar) bar->setHidden(true);
    if (countTimer_) countTimer_->setFireDate(RunLoop::distantFuture());
}

// Toggles each bar on its own. Because the bars are otherwise shown and hidden together, they stay
// in step.
void RoPlaybackCourseViewController::hideBottomBar()
{
    for (View* bar : {topBar_.get(), static_cast<View*>(bottomBar_.get()), static_cast<View*>(bottomBarSecond_.get())})
        if (bar) bar->setHidden(!bar->isHidden());
}

// A touch toggles the bars and restarts the count, so bars it shows hide again five ticks later.
void RoPlaybackCourseViewController::touchesBegan(const Touch&)
{
    hideBottomBar();
    countTime_ = 0;
    if (countTimer_) countTimer_->setFireDate(RunLoop::distantPast());
}

// Used by index taps. Unlike a touch, it always shows the bars rather than toggling them.
void RoPlaybackCourseViewController::showBarsAndRestartCount()
{
    for (View* bar : {topBar_.get(), static_cast<View*>(bottomBar_.get()), static_cast<View*>(bottomBarSecond_.get())})
        if (bar) bar->setHidden(false);
    countTime_ = 0;
    if (countTimer_) countTimer_->setFireDate(RunLoop::distantPast());
}

// ---- full screen ----

void RoPlaybackCourseViewController::setCurrentFullScreen(BarButtonItem& sender)
{
    // The tapped item picks the main pane. Any other sender keeps the previous choice.
    if (&sender == fullScreenBtn_.get()) courseVideoMainScreen_ = true;
    else if (&sender == fullScreenBtnCourseware_.get()) courseVideoMainScreen_ = false;
    if (!videoContainerView_) return;
    fullScreen_ ? leaveFullScreen() : enterFullScreen();
}

// The pane is looked up when the block runs, not when it is scheduled. keep holds the controller
// alive until then.
void RoPlaybackCourseViewController::setFrameViewLater(bool teacher, Rect frame, double delay)
{
    auto keep = sharedFrom(this);
    RunLoop::main().performAfter(keep, "setFrameView", Value(), seconds(delay), [keep, teacher, frame](const Value&) {
        if (PlaybackPane* shown = keep->pane(teacher))
            if (View* frameView = shown->frameView()) frameView->setFrame(frame);
    });
}

void RoPlaybackCourseViewController::enterFullScreen()
{
    const Rect screen = MainScreen::bounds();
    const double W = screen.width, H = screen.height;
    // The container turns a quarter turn, so its contents are laid out H wide and W tall. For
    // example, on a 320×568 screen the panes become 568×320.
    videoContainerView_->setTransform(Transform::rotation(std::numbers::pi / 2));
    videoContainerView_->setFrame({0, 0, W, H});
    if (topBar_) topBar_->setFrame({0, 0, H, 44});
    // W - 44 is the bottom edge of the rotated area.
    if (bottomBar_) bottomBar_->setFrame({0, W - 44, H, 44});
    const bool teacherMain = courseVideoMainScreen_;
    if (teacherMain && videoType_ != "4") {
        // Nothing to hide beside the teacher pane.
    } else {
        // The pane not chosen as main is hidden, yet still sized to the full-screen area along
        // with its frame view.
        PlaybackPane* hidden = pane(!teacherMain);
        if (hidden) {
            hidden->view()->setHidden(true);
            hidden->view()->setFrame({0, 0, H, W});
            if (View* frameView = hidden->frameView()) frameView->setFrame({0, 0, H, W});
        }
    }
    if (PlaybackPane* shown = pane(teacherMain)) shown->view()->setFrame({0, 0, H, W});
    // The main pane's frame view is resized 0.2 seconds later, while the hidden pane's is set at
    // once.
    setFrameViewLater(teacherMain, {0, 0, H, W}, 0.2);
    fullScreen_ = true;
    // The index strip is hidden in full screen; leaveFullScreen shows it again.
    if (scrollView_) scrollView_->setHidden(true);
}

void RoPlaybackCourseViewController::leaveFullScreen()
{
    const Rect screen = MainScreen::bounds();
    const double W = screen.width, H = screen.height;
    // Each pane is H/2 - 22 tall, and together they fill the H - 44 container set below; frameRect
    // is the same size at the pane's origin. For example, with H 568 each pane is 262 tall.
    const Rect upper{0, 0, W, H / 2 - 22}, lower{0, H / 2 - 22, W, H / 2 - 22}, frameRect{0, 0, W, H / 2 - 22};
    videoContainerView_->setTransform(Transform::identity());
    videoContainerView_->setFrame({0, 0, W, H - 44});
    // Only loaded panes are unhidden, so a pane whose view was never loaded is left untouched.
    for (PlaybackPane* shown : {pane(true), pane(false)})
        if (shown && shown->isViewLoaded()) shown->view()->setHidden(false);
    if (topBar_) topBar_->setFrame({0, 0, W, 44});
    if (bottomBar_) bottomBar_->setFrame({0, (H - 44) / 2 - 44, W, 44});
    auto fit = [](PlaybackPane* shown) {
        if (shown && shown->frameView()) shown->frameView()->setContentMode(ContentMode::AspectFit);
    };
    PlaybackPane* teacher = pane(true);
    PlaybackPane* courseware = pane(false);
    // courseVideoMainScreen_ decides which pane takes the upper half. The teacher's frame view is
    // always resized through the delayed call, the courseware's directly.
    if (courseVideoMainScreen_) {
        if (teacher) teacher->view()->setFrame(upper);
        setFrameViewLater(true, frameRect, 0.1);
        fit(teacher);
        if (videoType_ == "4" && courseware) {
            courseware->view()->setFrame(lower);
            if (View* frameView = courseware->frameView()) frameView->setFrame(frameRect);
            fit(courseware);
            // Whichever pane lands in the lower half is played again.
            courseware->play();
        }
    } else {
        if (courseware) {
            courseware->view()->setFrame(upper);
            if (View* frameView = courseware->frameView()) frameView->setFrame(frameRect);
            fit(courseware);
        }
        if (teacher) teacher->view()->setFrame(lower);
        setFrameViewLater(true, frameRect, 0.2);
        fit(teacher);
        if (teacher) teacher->play();
    }
    fullScreen_ = false;
    if (scrollView_) scrollView_->setHidden(false);
}

// After the delay, plays the teacher pane and, when both is set, the courseware pane. Each is
// looked up only when the block runs.
void RoPlaybackCourseViewController::playLater(double delay, bool both)
{
    auto keep = sharedFrom(this);
    RunLoop::main().performAfter(keep, "playAfterSeek", Value(), seconds(delay), [keep, both](const Value&) {
        if (PlaybackPane* teacher = keep->pane(true)) teacher->play();
        if (both)
            if (PlaybackPane* courseware = keep->pane(false)) courseware->play();
    });
}
