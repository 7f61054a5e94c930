#include "views/PlaybackController/PlaybackPane.h"

#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/device/Application.h"
#include "platform/device/KeepAwake.h"
#include "platform/device/MemoryWarning.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/ui/VideoSurface.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TapGesture.h"
#include "views/PlaybackController/PlaybackPaneDelegate.h"

#include <chrono>

using namespace platform;

namespace {

// Media that has brought no picture and no sound after the pane asked for it this long, from
// the open's start, is taken for unplayable (a server that cannot serve what the demuxer asks
// for, an open that never ends). Only time in which the pane asks counts: on screen while it
// opens, playing once open; a pane paused or not yet shown waits as long as it likes.
constexpr double kFirstFramesSeconds = 15;
// How often the watch looks whether the pane is asking.
constexpr double kWatchStep = 0.1;
constexpr double kWatchSlack = 1e-6;

double loopSeconds() { return std::chrono::duration<double>(RunLoop::main().now()).count(); }

}  // namespace

const ClassInfo& PlaybackPane::classInfo()
{
    static const ClassInfo info("PlaybackPane", &ViewController::classInfo());
    return info;
}

PlaybackPane::PlaybackPane(const std::string& path, const Value& parameters, bool audioEnabled,
                           PlayerParameterKeys keys, PlayerEngine::PositionHistory* history)
    : engine_(PlayerEngine::create(path, parameters, audioEnabled, std::move(keys), history))
{
}

void PlaybackPane::start()
{
    engine_->setHost(std::dynamic_pointer_cast<PlaybackPane>(shared_from_this()));
    watchForFirstFrames();
    // Memory warnings reach the pane whether or not it is on screen.
    NoticeCenter::shared().addObserver(this, MemoryWarning::kNotice, [this](const Notice&) { didReceiveMemoryWarning(); });
}

PlaybackPane::~PlaybackPane()
{
    if (firstFramesWatch_) firstFramesWatch_->invalidate();
    engine_->letGo();
    NoticeCenter::shared().removeObserver(this);
}

View* PlaybackPane::frameView() const
{
    if (surface_) return surface_.get();
    return pictureView_.get();
}

void PlaybackPane::loadView()
{
    // The application frame: the screen below the status bar.
    Rect frame = MainScreen::bounds();
    if (!StatusBar::isHidden()) {
        frame.y += StatusBar::kHeight;
        frame.height -= StatusBar::kHeight;
    }
    auto root = std::make_shared<View>(frame);
    root->setBackgroundColor(Color::black());
    spinner_ = std::make_shared<ActivityIndicator>(ActivityStyle::WhiteLarge);
    Rect bounds = root->bounds();
    Rect box = spinner_->frame();
    spinner_->setFrame({(bounds.width - box.width) / 2, (bounds.height - box.height) / 2, box.width, box.height});
    spinner_->setAutoresizingMask(FlexibleMargins);
    root->addSubview(spinner_);
    setView(root);
    if (engine_->hasDecoder()) setupPresentView();
}

void PlaybackPane::setupPresentView()
{
    View* root = view();
    Rect bounds = root->bounds();
    MediaDecoder* decoder = engine_->decoder();
    if (engine_->hasVideo()) {
        surface_ = VideoSurface::create(bounds, decoder->frameWidth(), decoder->frameHeight());
        if (surface_) engine_->setupVideoFrameFormat(true);
    }
    std::shared_ptr<View> frame = surface_;
    if (!surface_) {
        engine_->setupVideoFrameFormat(false);
        pictureView_ = std::make_shared<VideoSurface>(bounds, std::max(1, decoder->frameWidth()),
                                                      std::max(1, decoder->frameHeight()));
        frame = pictureView_;
    }
    frame->setContentMode(engine_->hasVideo() ? ContentMode::AspectFit : ContentMode::Center);
    if (surfaceFollowsRoot())
        frame->setAutoresizingMask(FlexibleSize | FlexibleMargins);
    root->insertSubviewAt(frame, 0);
    if (engine_->hasVideo()) setupUserInteraction();
    root->setBackgroundColor(Color::clear());
}

void PlaybackPane::setupUserInteraction()
{
    View* frame = frameView();
    frame->setUserInteractionEnabled(true);
    // A single tap sends nothing: its touch goes on up to the playback screen, which toggles
    // its bars. It waits for the double tap to fail so that a double tap is not also a single.
    std::weak_ptr<Responder> weak = weak_from_this();
    TapGesture* twice = frame->addTapGesture([weak, this](View&) {
        if (weak.lock()) handleDoubleTap();
    }, 2);
    TapGesture* once = frame->addTapGesture([](View&) {}, 1);
    once->requireToFail(twice);
}

// ---- engine host ----

void PlaybackPane::drawVideoFrame(const std::shared_ptr<VideoFrame>& frame)
{
    if (surface_) surface_->render(frame);
    else if (pictureView_) pictureView_->render(frame);
}

void PlaybackPane::drawArtwork(const ArtworkFrame& artwork)
{
    if (!pictureView_) return;
    if (PixelImageRef cover = decodePixelImage(artwork.picture)) pictureView_->showPicture(std::move(cover));
}

void PlaybackPane::setSpinning(bool on)
{
    if (!spinner_) return;
    on ? spinner_->startAnimating() : spinner_->stopAnimating();
}

bool PlaybackPane::isSpinning() const { return spinner_ && spinner_->isAnimating(); }

void PlaybackPane::reportPosition(double position, double duration)
{
    if (PlaybackPaneDelegate* delegate = paneDelegate()) delegate->updateTopHud(position, duration, typeText());
}

void PlaybackPane::decoderReady()
{
    if (!isViewLoaded()) return;
    setupPresentView();
    if (isSpinning()) {
        setSpinning(false);
        startAfterOpen();
    }
}

// Media that never brings a picture or a sound fails as an open that failed does.
void PlaybackPane::watchForFirstFrames()
{
    std::weak_ptr<Responder> weak = weak_from_this();
    watchedAt_ = loopSeconds();
    firstFramesWatch_ = Timer::schedule(seconds(kWatchStep), true, nullptr, [weak, this](Timer& timer) {
        if (auto alive = weak.lock()) lookForFirstFrames(timer);
    });
}

void PlaybackPane::lookForFirstFrames(Timer& timer)
{
    const double now = loopSeconds();
    if (askingForMedia()) askedFor_ += now - watchedAt_;
    watchedAt_ = now;
    if (engine_->framesDecoded() > 0 || (engine_->hasDecoder() && !(engine_->hasVideo() || engine_->hasAudio()))) {
        timer.invalidate();
        return;
    }
    if (askedFor_ < kFirstFramesSeconds - kWatchSlack) return;
    timer.invalidate();
    const bool opening = engine_->opening();
    engine_->giveUp();
    // A stopped open ends as a failed one, which alerts by itself.
    if (!opening) decoderFailed();
}

// While it opens the pane asks for its media once on screen (its spinner turns then); once
// open, while it plays.
bool PlaybackPane::askingForMedia() const { return engine_->opening() ? isSpinning() : engine_->playing(); }

void PlaybackPane::decoderFailed()
{
    if (firstFramesWatch_) firstFramesWatch_->invalidate();
    if (!isViewLoaded() || !view()->window()) return;
    setSpinning(false);
    if (engine_->interrupted()) return;
    auto alert = std::make_shared<AlertView>("提示", "教室视频不存在！", "确定");
    alert->show();
}

void PlaybackPane::outOfMemory()
{
    auto alert = std::make_shared<AlertView>("Failure", "Out of memory", "Close");
    alert->show();
}

void PlaybackPane::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
    engine_->didReceiveMemoryWarning();
}

// ---- appearance, HUD and the application's notices ----

void PlaybackPane::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (isPresentedModally()) fullscreenMode(true);
    savedIdleTimer_ = KeepAwake::shared().isOn();
    showHUD(true);
    engine_->viewDidAppear();
    observeApplication();
}

void PlaybackPane::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    stopObserving();
    engine_->viewWillDisappear();
    if (fullscreen_) fullscreenMode(false);
    KeepAwake::shared().setOn(savedIdleTimer_);
}

void PlaybackPane::showHUD(bool show)
{
    hiddenHUD_ = !show;
    KeepAwake::shared().setOn(hiddenHUD_);
}

void PlaybackPane::fullscreenMode(bool on)
{
    fullscreen_ = on;
    setNeedsStatusBarAppearanceUpdate();
}

void PlaybackPane::observeApplication()
{
    NoticeCenter& center = NoticeCenter::shared();
    center.addObserver(this, Application::kWillResignActiveNotice, [this](const Notice&) {
        showHUD(true);
        engine_->applicationWillResignActive();
    });
    center.addObserver(this, Application::kDidBecomeActiveNotice, [this](const Notice&) {
        showHUD(false);
        engine_->applicationDidBecomeActive();
    });
}

void PlaybackPane::stopObserving()
{
    NoticeCenter::shared().removeObserver(this, Application::kWillResignActiveNotice);
    NoticeCenter::shared().removeObserver(this, Application::kDidBecomeActiveNotice);
}
