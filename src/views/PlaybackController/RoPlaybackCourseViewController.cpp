/*
 * Runs the recorded-lesson screen. On load it posts for the lesson's video addresses and,
 * alongside, reports a play count whose reply is only logged. A successful reply builds both panes
 * and lays them out by video type. It then adds the bars, schedules the first play two seconds
 * later and loads the thumbnail index. Each failing or empty reply hides the loading toast and
 * dismisses. Once the screen has disappeared its panes are detached and released, so a pending
 * first play finds nothing.
 */
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

#include "core/LoginStore.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/device/KeepAwake.h"
#include "platform/ui/MovieOpener.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "views/PlaybackController/RoPlaybackCourseVideoViewController.h"
#include "views/PlaybackController/RoPlaybackCoursewareViewController.h"

using namespace platform;

namespace {
const Color kPlaybackGrey = Color::rgb(78, 78, 78);
// Seconds between making the panes and asking them to play.
constexpr double kFirstPlayDelay = 2.0;

// Only web addresses reach a pane: anything else is handed over as no address at all.
std::string panePath(const std::optional<std::string>& address)
{
    // An absent address and one MovieOpener::isPlayable refuses both become the empty path.
    if (!address || !MovieOpener::isPlayable(*address)) return {};
    return *address;
}
}  // namespace

const ClassInfo& RoPlaybackCourseViewController::classInfo()
{
    static const ClassInfo info("RoPlaybackCourseViewController", &ViewController::classInfo());
    return info;
}

// ---- opening ----

void RoPlaybackCourseViewController::viewDidLoad()
{
    view()->setBackgroundColor(kPlaybackGrey);
    // Escape does what the return buttons do, also while their bars have hidden themselves.
    std::weak_ptr<RoPlaybackCourseViewController> weak = sharedFrom(this);
    view()->setEscapeAction([weak](View&) {
        if (auto self = weak.lock()) self->back();
    });
    // course_id_ and schoolServerAddress_ must be set before the view loads. The play count
    // request runs independently of this one.
    loadPlaybackUrlsWithCourseID(course_id_);
    playCountRetain();
}

View* RoPlaybackCourseViewController::screenBeneath() const
{
    // Null when there is no key window or it has no root controller.
    Window* window = Window::keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

void RoPlaybackCourseViewController::loadPlaybackUrlsWithCourseID(const std::string& courseId)
{
    HudToast::shared().showSpinner("正在加载", screenBeneath());
    // Both callbacks hold this strong pointer, keeping the screen alive until the reply or the
    // error arrives, even if it is dismissed meanwhile.
    auto self = std::static_pointer_cast<RoPlaybackCourseViewController>(sharedFrom(this));
    JsonWebClient client;
    client.post(self, schoolServerAddress_ + "app/playback/get_playback_urls.action",
                Value::dict({{"course_id", Value(courseId)}}),
                [self](const Value& reply) { self->handlePlaybackUrls(reply); },
                [self](const std::string&) {
                    // The spinner goes first so the failure notice replaces it; then the screen
                    // dismisses itself.
                    HudToast::shared().hide();
                    HudToast::shared().showFailure("获取回放视频路径失败，请检查手机网络！");
                    self->dismiss(true);
                });
}

// The notices that go with leaving lie on the window, over the screen sliding away, for their
// whole time: the screen beneath is off the window until the slide begins.
void RoPlaybackCourseViewController::handlePlaybackUrls(const Value& reply)
{
    // STATUS is compared as text: "0" goes on, "1" shows the server's ERRMSG, "2" shows a
    // no-records notice, and any other value leaves without a notice.
    const std::string status = reply["STATUS"].toText();
    HudToast::shared().hide();
    if (status == "1") {
        HudToast::shared().showFailure(reply["ERRMSG"].toText());
        return leave();
    }
    if (status == "2") {
        HudToast::shared().showSuccess("暂无回放数据记录");
        return leave();
    }
    if (status != "0") return leave();
    const Value& result = reply["result"];
    // An absent key gives no address, which isEmpty does not count as empty; a present key gives
    // its text, possibly empty.
    auto address = [&](const char* key) -> Address {
        if (result[key].isNothing()) return std::nullopt;
        return result[key].toText();
    };
    resourceID_ = result["id"].toText();
    teacherUrl_ = address("teacher_url");
    coursewareUrl_ = address("courseware_url");
    // The notice appears only when both keys came as empty strings. The panes are still built, and
    // the screen leaves only if layout made no container.
    if (isEmpty(teacherUrl_) && isEmpty(coursewareUrl_)) HudToast::shared().showFailure("两路回放视频地址皆不存在!");
    setupVideoContainerView();
    // Only layoutPanes sets the container, and only for types "2", "3" and "4"; any other type
    // leaves here.
    if (!videoContainerView_) return leave();
    loadPlaybackPointsInfo();
}

void RoPlaybackCourseViewController::leave() { dismiss(true); }

void RoPlaybackCourseViewController::playCountRetain()
{
    // The session id goes in a header and the user id in the body, beside the course ids from the
    // video row dic_.
    const Value user = LoginStore::ownRecord();
    JsonWebClient client;
    client.setHeader("sessionId", user["sessionId"].toText());
    client.post(sharedFrom(this), LoginStore::schoolServiceURL() + "app/course/update_course_play_data.action",
                Value::dict({{"courseId", dic_["courseId"]},
                             {"courseSchedId", dic_["courseSchedId"]},
                             {"id", user["id"]}}),
                [](const Value& reply) {
                    debugLog("%s %s\n", reply["STATUS"].toText() == "0" ? "播放次数统计成功" : "播放次数统计:",
                             reply.description().c_str());
                },
                [](const std::string& error) { debugLog("播放次数统计失败 %s\n", error.c_str()); });
}

// ---- panes and the portrait layout ----

void RoPlaybackCourseViewController::setupVideoContainerView()
{
    // Decided before the type "3" swap, so exactly one pane gets sound. The teacher pane gets it
    // unless its address came as an empty string; only then does the courseware pane get it.
    const bool teacherAudio = !isEmpty(teacherUrl_);
    // Type "3" plays the courseware address in the teacher pane.
    if (videoType_ == "3") teacherUrl_ = coursewareUrl_;
    auto self = sharedFrom(this);
    courseVideoController_ =
        RoPlaybackCourseVideoViewController::movieViewControllerWithContentPath(panePath(teacherUrl_), Value(), teacherAudio);
    courseVideoController_->setDelegete(std::static_pointer_cast<RoPlaybackCourseViewController>(self));
    courseVideoMainScreen_ = true;
    courseVideoController_->view()->setAutoresizingMask(FlexibleSize);
    coursewareController_ =
        RoPlaybackCoursewareViewController::movieViewControllerWithContentPath(panePath(coursewareUrl_), Value(), !teacherAudio);
    coursewareController_->setDelegete(std::static_pointer_cast<RoPlaybackCourseViewController>(self));

    const Rect screen = MainScreen::bounds();
    // 44 points come off the height, the two 22-point cuts in layoutPanes.
    auto container = std::make_shared<View>(Rect{0, 0, screen.width, screen.height - 44});
    if (videoType_ == "2" || videoType_ == "3" || videoType_ == "4") layoutPanes(*container);
    playingBoth_ = true;
    addTopBar();
    auto keep = std::static_pointer_cast<RoPlaybackCourseViewController>(self);
    // Keyed "firstPlay" and holding a strong pointer until it fires.
    RunLoop::main().performAfter(keep, "firstPlay", Value(), seconds(kFirstPlayDelay),
                                 [keep](const Value&) { keep->firstPlay(); });
}

void RoPlaybackCourseViewController::layoutPanes(View& container)
{
    const Rect screen = MainScreen::bounds();
    // Each pane gets half the container: on a 667-point screen, half is 311.5, and two of them
    // make 623, the container's 667 − 44.
    const double half = screen.height / 2 - 22;
    // Only type "4" adds the courseware pane below and a second bottom bar; types "2" and "3" show
    // the teacher pane alone in the top half.
    const bool both = videoType_ == "4";
    container.addSubview(courseVideoController_->view()->sharedView());
    if (both) container.addSubview(coursewareController_->view()->sharedView());
    videoContainerView_ = container.sharedView();
    view()->addSubview(videoContainerView_);
    addChild(courseVideoController_);
    courseVideoController_->view()->setFrame({0, 0, screen.width, half});
    if (both) {
        addChild(coursewareController_);
        coursewareController_->view()->setFrame({0, half, screen.width, half});
    }
    addBottomBar();
    if (both) addBottomBarSecond();
}

void RoPlaybackCourseViewController::firstPlay()
{
    // Cleared once the screen has gone: then this plays nothing.
    if (courseVideoController_) courseVideoController_->play();
    // The courseware pane is played only where it is shown, type "4".
    if (videoType_ == "4" && coursewareController_) coursewareController_->play();
}

// ---- appearance ----

void RoPlaybackCourseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    KeepAwake::shared().setOn(true);
}

void RoPlaybackCourseViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // The count timer is invalidated and released as the screen starts to leave.
    disappearing_ = true;
    if (countTimer_) countTimer_->invalidate();
    countTimer_.reset();
    KeepAwake::shared().setOn(false);
}

void RoPlaybackCourseViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // The panes left after this screen and put back the switch they found (on).
    KeepAwake::shared().setOn(false);
    // The container and each pane's view come off their superviews and the panes off this
    // controller. Then the screen drops its hold on them, which also turns a pending firstPlay
    // into nothing.
    if (videoContainerView_) videoContainerView_->removeFromSuperview();
    for (PlaybackPane* shown : {pane(true), pane(false)}) {
        if (!shown) continue;
        if (shown->isViewLoaded()) shown->view()->removeFromSuperview();
        shown->removeFromParent();
    }
    courseVideoController_.reset();
    coursewareController_.reset();
}

// Same as leave: an animated dismiss.
void RoPlaybackCourseViewController::back() { dismiss(true); }
