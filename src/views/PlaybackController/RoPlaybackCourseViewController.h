/*
 * Declares the recorded-lesson screen: its inputs, the views and state it exposes, the pane
 * reports it takes and its control and index actions. The panes, bars and index views are held as
 * shared pointers. The inputs must be set before the view loads, since viewDidLoad posts with
 * them. The screen is the delegate of both panes through two delegate bases. Each overridden
 * operation serves both, and the type text tells the panes apart.
 */
#pragma once

#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"
#include "views/PlaybackController/PlaybackPaneDelegate.h"
#include "views/PlaybackController/RoPlaybackPointVO.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class BarButtonItem;
class Button;
class Control;
class Label;
class ScrollView;
class Slider;
class Timer;
class Toolbar;
class View;
}  // namespace platform
class PlaybackPane;
class RoPlaybackCourseVideoViewController;
class RoPlaybackCoursewareViewController;

// The recorded-lesson playback, presented modally over the screen that offers a lesson's
// videos: it asks for the lesson's two video addresses, stacks a pane for each (teacher video
// above courseware), plays, pauses and seeks them together from one top bar fed by one pane's
// reports, and shows the lesson's thumbnail index below them.
class RoPlaybackCourseViewController : public platform::ViewController,
                                       public RoPlaybackCourseVideoDelegete,
                                       public RoPlaybackCoursewareDelegete {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // ---- inputs ----
    // The recording's id at the media service.
    void setCourse_id(std::string id) { course_id_ = std::move(id); }
    const std::string& course_id() const { return course_id_; }
    // Prepended as is to the request path, so it must carry its own trailing separator.
    void setSchoolServerAddress(std::string address) { schoolServerAddress_ = std::move(address); }
    const std::string& schoolServerAddress() const { return schoolServerAddress_; }
    void setVeServerAddress(std::string address) { veServerAddress_ = std::move(address); }
    const std::string& veServerAddress() const { return veServerAddress_; }
    // The kind of recording, as the media service's menu names it ("2", "3", "4").
    void setVideoType(std::string type) { videoType_ = std::move(type); }
    const std::string& videoType() const { return videoType_; }
    // The video row, whole.
    void setDic(platform::Value row) { dic_ = std::move(row); }
    const platform::Value& dic() const { return dic_; }

    // ---- what it shows (read by tests and the tour) ----
    RoPlaybackCourseVideoViewController* courseVideoController() const { return courseVideoController_.get(); }
    // Null before the address reply and again after the screen has disappeared.
    RoPlaybackCoursewareViewController* coursewareController() const { return coursewareController_.get(); }
    // Set only for video types "2", "3" and "4".
    platform::View* videoContainerView() const { return videoContainerView_.get(); }
    platform::View* topBar() const { return topBar_.get(); }
    platform::Button* playButton() const { return playButton_.get(); }
    platform::Slider* progressSlider() const { return progressSlider_.get(); }
    platform::Label* progressLabel() const { return progressLabel_.get(); }
    platform::Label* leftLabel() const { return leftLabel_.get(); }
    platform::Toolbar* bottomBar() const { return bottomBar_.get(); }
    platform::Toolbar* bottomBarSecond() const { return bottomBarSecond_.get(); }
    platform::BarButtonItem* fullScreenBtn() const { return fullScreenBtn_.get(); }
    platform::BarButtonItem* fullScreenBtnCourseware() const { return fullScreenBtnCourseware_.get(); }
    platform::BarButtonItem* backBtn() const { return backBtn_.get(); }
    platform::ScrollView* scrollView() const { return scrollView_.get(); }
    const std::vector<std::shared_ptr<platform::Button>>& scrollBtnArray() const { return scrollBtnArray_; }
    const std::vector<RoPlaybackPointVO>& playbackPointArray() const { return playbackPointArray_; }
    platform::Button* selectedButton() const { return selectedButton_; }
    // Null once the screen has started to disappear.
    platform::Timer* countTimer() const { return countTimer_.get(); }
    std::int64_t countTime() const { return countTime_; }
    // Set once the panes are made, whatever the type.
    bool playingBoth() const { return playingBoth_; }
    bool fullScreen() const { return fullScreen_; }
    // Set when the teacher pane is made.
    bool courseVideoMainScreen() const { return courseVideoMainScreen_; }
    double duration() const { return duration_; }
    const std::string& leftTime() const { return leftTime_; }
    const std::string& resourceID() const { return resourceID_; }

    // ---- pane reports ----
    void updateTopHud(double position, double duration, const std::string& type) override;
    // The teacher pane's double tap reports here with true, and nothing changes on this screen.
    void exchangeVideoCourseware(bool) override {}
    void hideBottomBar() override;

    // ---- the control ----
    void playButtonDidTouch();
    void progressDidChange(platform::Control& slider);
    void timerCheckMethod();
    void setCurrentFullScreen(platform::BarButtonItem& sender);
    void back();
    void touchesBegan(const platform::Touch& touch) override;

    // ---- the thumbnail index ----
    void setScrollViewPosition(double position, bool isProgress);
    void setupScrollBtn(int index);
    void scrollBtnDidClick(platform::Control& button);

    bool prefersStatusBarHidden() const override { return true; }
    // The screen stays portrait although each pane alone would allow any orientation but upside
    // down.
    unsigned supportedOrientations() const override { return platform::OrientationPortrait; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // An address from the reply: none when the key is absent (which counts as not empty).
    using Address = std::optional<std::string>;
    // setupVideoContainerView uses this to give the teacher pane sound unless its address came as
    // an empty string.
    static bool isEmpty(const Address& address) { return address && address->empty(); }

    void loadPlaybackUrlsWithCourseID(const std::string& courseId);
    void handlePlaybackUrls(const platform::Value& reply);
    void playCountRetain();
    void setupVideoContainerView();
    void layoutPanes(platform::View& container);
    void firstPlay();
    // Leaves after a reply that gave nothing to play, the notice over the screen beneath.
    void leave();
    // The key window's root view, or null; the loading toast is shown over it.
    platform::View* screenBeneath() const;

    void addTopBar();
    void addBottomBar();
    void addBottomBarSecond();
    std::shared_ptr<platform::Toolbar> makeBottomBar(platform::Rect frame,
                                                     const std::shared_ptr<platform::BarButtonItem>& back,
                                                     const std::shared_ptr<platform::BarButtonItem>& full);
    void endOfPlayback(const std::string& type);
    void startCountTimer();
    void showBarsAndRestartCount();
    void enterFullScreen();
    void leaveFullScreen();
    // Sets a pane's frame view's frame after the delay, when the pane is still there.
    void setFrameViewLater(bool teacher, platform::Rect frame, double delay);
    // Either pane may be null here; viewDidDisappear skips a null one.
    PlaybackPane* pane(bool teacher) const;
    bool spinning(const PlaybackPane* pane) const;
    void playLater(double delay, bool both);

    void loadPlaybackPointsInfo();
    void setupScrollImageView();
    void markButton(int index);

    // course_id_ and schoolServerAddress_ feed the address request; videoType_ picks the layout
    // and which panes play.
    std::string course_id_, schoolServerAddress_, veServerAddress_, videoType_;
    platform::Value dic_;
    std::string resourceID_;
    // teacherUrl_ holds the courseware address for type "3".
    Address teacherUrl_, coursewareUrl_;

    // Made from the reply and released in viewDidDisappear; firstPlay checks them for null.
    std::shared_ptr<RoPlaybackCourseVideoViewController> courseVideoController_;
    std::shared_ptr<RoPlaybackCoursewareViewController> coursewareController_;
    // Holds the panes' views; set only by layoutPanes.
    std::shared_ptr<platform::View> videoContainerView_;
    bool courseVideoMainScreen_ = false;
    bool fullScreen_ = false;
    bool playingBoth_ = false;
    // Set in viewWillDisappear.
    bool disappearing_ = false;
    double duration_ = 0;
    std::shared_ptr<platform::Timer> countTimer_;
    std::int64_t countTime_ = 0;
    std::string leftTime_;

    std::shared_ptr<platform::View> topBar_;
    std::shared_ptr<platform::Button> playButton_;
    std::shared_ptr<platform::Slider> progressSlider_;
    std::shared_ptr<platform::Label> progressLabel_, leftLabel_;
    std::shared_ptr<platform::Toolbar> bottomBar_, bottomBarSecond_;
    std::shared_ptr<platform::BarButtonItem> backBtn_, backBtnCourseware_, fullScreenBtn_, fullScreenBtnCourseware_,
        spaceItem_, fixedSpaceItem_;

    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<RoPlaybackPointVO> playbackPointArray_;
    std::vector<std::shared_ptr<platform::Button>> scrollBtnArray_;
    platform::Button* selectedButton_ = nullptr;
};
