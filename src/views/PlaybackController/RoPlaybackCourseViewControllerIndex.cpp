// The thumbnail index of the playback screen: the request, the strip under the video
// container, the mark that follows the position and the taps that move the panes.
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

#include "platform/base/Log.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebImage.h"
#include "views/PlaybackController/PlaybackTimeFormat.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

#include <cmath>

using namespace platform;

namespace {
// Same height as the bars.
constexpr double kIndexStripHeight = 44;
// Seconds between the seek that an index tap causes and the play that follows it.
constexpr double kSeekPlayDelay = 2.0;
const Color kMarkColor = Color::rgb(0, 255, 0);
}  // namespace

// Posts getPicInfo with resourceID_. STATUS "0" appends each point to playbackPointArray_ and
// builds the strip; "1" shows the server's ERRMSG; "2" shows a no-index notice; any other status
// does nothing. The reply block holds the controller until it runs.
void RoPlaybackCourseViewController::loadPlaybackPointsInfo()
{
    auto self = sharedFrom(this);
    JsonWebClient client;
    client.post(self, veServerAddress_ + "webservices/lumo.shtml",
                Value::dict({{"method", Value("getPicInfo")}, {"id", Value(resourceID_)}}),
                [self](const Value& reply) {
                    const std::string status = reply["STATUS"].toText();
                    if (status == "0") {
                        for (const Value& point : reply["result"].elements())
                            self->playbackPointArray_.push_back({point["time"].toInt32(), point["pic"].toText()});
                        self->setupScrollImageView();
                    } else if (status == "1") {
                        HudToast::shared().showFailure(reply["ERRMSG"].toText());
                    } else if (status == "2") {
                        HudToast::shared().showSuccess("暂无视频索引信息");
                    }
                },
                [](const std::string&) { HudToast::shared().showFailure("获取视频索引信息失败，请检查手机网络！"); });
}

// The strip sits directly under the video container and replaces any earlier strip. Cells are a
// fifth of the view's width, so five show at once. The content width grows with each cell to n ×
// cellWidth - 10, truncated; for example, 8 points at cellWidth 64 give 502.
void RoPlaybackCourseViewController::setupScrollImageView()
{
    const double W = MainScreen::bounds().width;
    const double Wv = view()->bounds().width;
    const double top = videoContainerView_ ? videoContainerView_->frame().maxY() : 0;
    if (scrollView_) scrollView_->removeFromSuperview();
    scrollView_ = std::make_shared<ScrollView>(Rect{0, top, W, kIndexStripHeight});
    scrollView_->setScrollEnabled(true);
    scrollView_->setUserInteractionEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setContentInset({0, 0, 0, 10});
    view()->setUserInteractionEnabled(true);
    view()->addSubview(scrollView_);
    scrollBtnArray_.clear();
    const double cellWidth = Wv / 5;
    for (size_t i = 0; i < playbackPointArray_.size(); ++i) {
        auto cell = std::make_shared<View>(Rect{static_cast<double>(i) * cellWidth, 0, cellWidth, kIndexStripHeight});
        cell->setContentMode(ContentMode::Center);
        cell->setUserInteractionEnabled(true);
        auto button = std::make_shared<Button>(Rect{5, 5, cellWidth - 10, 36});
        // The tag carries the point's index, which scrollBtnDidClick uses to find the time.
        button->setTag(static_cast<int>(i));
        button->addTarget(this, &RoPlaybackCourseViewController::scrollBtnDidClick, TouchUpInside);
        cell->addSubview(button);
        scrollBtnArray_.push_back(button);
        scrollView_->addSubview(cell);
        setBackgroundImageWithURL(*button, playbackPointArray_[i].pic);
        scrollView_->setContentSize({std::trunc(static_cast<double>(i) * cellWidth + cellWidth - 10), 0});
    }
}

// Compares the whole second with each point in list order. The first exact match is marked. With
// isProgress, the first later point marks the one before it; for example, points 0, 30, 60 and
// position 45 mark index 1. Otherwise, with no match, the mark stays.
void RoPlaybackCourseViewController::setScrollViewPosition(double position, bool isProgress)
{
    const std::int64_t second = wholeSeconds(position);
    for (size_t i = 0; i < playbackPointArray_.size(); ++i) {
        const std::int64_t time = playbackPointArray_[i].time;
        if (time == second) return setupScrollBtn(static_cast<int>(i));
        if (time > second && isProgress) {
            if (i >= 1) setupScrollBtn(static_cast<int>(i) - 1);
            return;
        }
    }
}

// Clears the border of the previously marked cell, then marks the new one. at() throws for an
// index outside scrollBtnArray_.
void RoPlaybackCourseViewController::markButton(int index)
{
    if (selectedButton_) {
        selectedButton_->setSelected(false);
        if (View* cell = selectedButton_->superview()) {
            cell->setBorderColor(Color::clear());
            cell->setBorderWidth(0);
        }
    }
    Button* button = scrollBtnArray_.at(static_cast<size_t>(index)).get();
    button->setSelected(true);
    if (View* cell = button->superview()) {
        cell->setBorderColor(kMarkColor);
        cell->setBorderWidth(2.0);
    }
    selectedButton_ = button;
}

// The first five points keep the strip at offset 0. Beyond that the strip scrolls by index - 4
// steps; for example, index 7 with 54-point buttons gives trunc(54×3 + 6×3 + 6) = 186.
void RoPlaybackCourseViewController::setupScrollBtn(int index)
{
    markButton(index);
    if (index <= 4) {
        scrollView_->setContentOffset({0, 0}, false);
        return;
    }
    const double bw = scrollBtnArray_.at(static_cast<size_t>(index))->width();
    scrollView_->setContentOffset({std::trunc(bw * (index - 4) + 6 * (index - 4) + 6), 0}, false);
}

void RoPlaybackCourseViewController::scrollBtnDidClick(Control& button)
{
    const int index = button.tag();
    // Ignores tags that do not name a loaded point.
    if (index < 0 || static_cast<size_t>(index) >= playbackPointArray_.size()) return;
    markButton(index);
    showBarsAndRestartCount();
    const std::int64_t time = playbackPointArray_[static_cast<size_t>(index)].time;
    debugLog("--------pointVo:%ld\n", static_cast<long>(time));
    // While stopped, a tap only marks the point and shows the bars; no seek happens.
    if (!playingBoth_) return;
    const bool both = videoType_ == "4";
    PlaybackPane* teacher = pane(true);
    PlaybackPane* courseware = pane(false);
    if (spinning(teacher) || (both && spinning(courseware))) {
        HudToast::shared().showFailure("正在缓冲中。。。请您耐心等待！");
        return;
    }
    if (teacher) teacher->setMoviePosition(static_cast<double>(time));
    if (both && courseware) courseware->setMoviePosition(static_cast<double>(time));
    // Both panes are seeked now and played kSeekPlayDelay seconds later.
    playLater(kSeekPlayDelay, both);
}
