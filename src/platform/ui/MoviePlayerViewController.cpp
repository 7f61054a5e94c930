/*
 * A full-screen player screen that wraps a PlayerEngine made for the address and acts as its host.
 * The engine calls back to draw frames, toggle the spinner, report the position and signal that
 * the decoder is ready or has failed. The view is a black root with a centred spinner and a bottom
 * bar holding Done, play/pause and a seek slider. Once the decoder has video, a video surface is
 * inserted beneath them.
 */
#include "platform/ui/MoviePlayerViewController.h"

#include "platform/media/player/MediaDecoder.h"
#include "platform/ui/VideoSurface.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kBarHeight = 44;
}

const ClassInfo& MoviePlayerViewController::classInfo()
{
    static const ClassInfo info("MoviePlayerViewController", &ViewController::classInfo());
    return info;
}

std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::initWithContentURL(const std::string& address)
{
    auto player = make<MoviePlayerViewController>(address);
    // The host is set after construction because shared_from_this cannot be used inside the
    // constructor.
    player->start();
    return player;
}

MoviePlayerViewController::MoviePlayerViewController(std::string address)
    : address_(std::move(address)), engine_(PlayerEngine::create(address_, Value(), true, {}, nullptr))
{
}

MoviePlayerViewController::~MoviePlayerViewController() { engine_->letGo(); }

void MoviePlayerViewController::start()
{
    engine_->setHost(std::dynamic_pointer_cast<MoviePlayerViewController>(shared_from_this()));
}

void MoviePlayerViewController::loadView()
{
    // A fixed 320 x 568 root; the autoresizing masks of its children make them follow any later
    // resize.
    auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
    root->setBackgroundColor(Color::black());
    spinner_ = std::make_shared<ActivityIndicator>(ActivityStyle::WhiteLarge);
    Rect box = spinner_->frame();
    spinner_->setFrame({(root->width() - box.width) / 2, (root->height() - box.height) / 2, box.width, box.height});
    spinner_->setAutoresizingMask(FlexibleMargins);
    root->addSubview(spinner_);
    addControls(*root);
    setView(root);
    // With the decoder already there the surface is made now; otherwise decoderReady makes it.
    if (engine_->hasDecoder()) setupSurface();
}

void MoviePlayerViewController::addControls(View& root)
{
    auto bar = std::make_shared<View>(Rect{0, root.height() - kBarHeight, root.width(), kBarHeight});
    bar->setBackgroundColor(Color::rgb(0, 0, 0, 0.6));
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    done_ = std::make_shared<Button>(Rect{6, 7, 56, 30});
    done_->setTitle("Done");
    done_->setTitleColor(Color::white());
    done_->setClosesOnEscape(true);
    // Each action captures only a weak reference and checks it before touching this, so an action
    // firing after the screen is gone does nothing.
    std::weak_ptr<Responder> weak = weak_from_this();
    done_->addAction(TouchUpInside, [weak, this](Control&) {
        if (weak.lock()) dismiss(true);
    });
    bar->addSubview(done_);
    playPause_ = std::make_shared<Button>(Rect{68, 7, 30, 30});
    playPause_->setBackgroundImageNamed("pause");
    playPause_->addAction(TouchUpInside, [weak, this](Control&) {
        if (weak.lock()) togglePlay();
    });
    bar->addSubview(playPause_);
    slider_ = std::make_shared<Slider>(Rect{106, 0, root.width() - 116, kBarHeight});
    slider_->setContinuous(false);
    slider_->setAutoresizingMask(FlexibleWidth);
    slider_->addAction(ValueChanged, [weak, this](Control& slider) {
        if (weak.lock()) seek(slider);
    });
    bar->addSubview(slider_);
    root.addSubview(bar);
}

void MoviePlayerViewController::setupSurface()
{
    // At most one surface is made, and none for content without video.
    if (surface_ || !engine_->hasVideo()) return;
    MediaDecoder* decoder = engine_->decoder();
    surface_ = VideoSurface::create(view()->bounds(), decoder->frameWidth(), decoder->frameHeight());
    // If create yields no surface, a plain VideoSurface of at least 1 x 1 is built and the engine
    // gets false for the frame format; a created surface gets true.
    if (!surface_) {
        engine_->setupVideoFrameFormat(false);
        surface_ = std::make_shared<VideoSurface>(view()->bounds(), std::max(1, decoder->frameWidth()),
                                                  std::max(1, decoder->frameHeight()));
    } else {
        engine_->setupVideoFrameFormat(true);
    }
    surface_->setContentMode(ContentMode::AspectFit);
    surface_->setAutoresizingMask(FlexibleSize);
    // Index 0 keeps the video under the spinner and the bar.
    view()->insertSubviewAt(surface_, 0);
}

void MoviePlayerViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    engine_->viewDidAppear();
    showPlayState();
}

void MoviePlayerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    engine_->viewWillDisappear();
}

void MoviePlayerViewController::togglePlay()
{
    engine_->playDidTouch();
    showPlayState();
}

void MoviePlayerViewController::seek(Control&)
{
    // The slider's fraction is scaled by the duration: 0.25 of 120 asks for position 30. Nothing
    // is sent until a finite, positive duration has been reported.
    if (duration_ > 0 && std::isfinite(duration_)) engine_->setMoviePosition(slider_->value() * duration_);
}

void MoviePlayerViewController::showPlayState()
{
    // "play-A" while playing, as the playback screen's button.
    if (playPause_) playPause_->setBackgroundImageNamed(engine_->playing() ? "play-A" : "pause");
}

// ---- engine host ----

void MoviePlayerViewController::drawVideoFrame(const std::shared_ptr<VideoFrame>& frame)
{
    if (surface_) surface_->render(frame);
}

void MoviePlayerViewController::setSpinning(bool on)
{
    if (!spinner_) return;
    on ? spinner_->startAnimating() : spinner_->stopAnimating();
}

bool MoviePlayerViewController::isSpinning() const { return spinner_ && spinner_->isAnimating(); }

void MoviePlayerViewController::reportPosition(double position, double duration)
{
    duration_ = duration;
    // A zero, negative or infinite duration leaves the slider alone, but duration_ still takes it,
    // which also turns seeking off.
    if (slider_ && duration > 0 && std::isfinite(duration)) slider_->setValue(static_cast<float>(position / duration));
    showPlayState();
}

void MoviePlayerViewController::decoderReady()
{
    // Before the view loads there is nothing to attach a surface to, and loadView sets it up
    // later.
    if (!isViewLoaded()) return;
    setupSurface();
    // Playback starts here only when the spinner is still turning; the spinner then stops.
    if (isSpinning()) {
        setSpinning(false);
        engine_->play();
        showPlayState();
    }
}

void MoviePlayerViewController::decoderFailed()
{
    // After a failure the spinner stops, and the button shows whatever state the engine reports.
    setSpinning(false);
    showPlayState();
}

}  // namespace platform
