#pragma once

#include "platform/media/player/PlayerEngine.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicator;
class Timer;
class VideoSurface;
class View;
}  // namespace platform
class PlaybackPaneDelegate;

// What the two player panes share: the engine they drive, their root view with the spinner,
// the frame view, the HUD and keep-awake switch, appearance and the application's notices.
// The twins say what differs: their report type, parameter keys, history and what starts
// them when the media opens after they came on screen.
class PlaybackPane : public platform::ViewController, public platform::PlayerEngineHost {
public:
    ~PlaybackPane() override;
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // ---- what the playback screen drives ----
    void play() { engine_->play(); }
    void pause() { engine_->pause(); }
    bool playing() const { return engine_->playing(); }
    void setMoviePosition(double position) { engine_->setMoviePosition(position); }
    void playDidTouch() { engine_->playDidTouch(); }
    void restorePlay() { engine_->restorePlay(); }
    bool interruptDecoder() const { return engine_->interruptDecoder(); }
    platform::ActivityIndicator* activityIndicatorView() const { return spinner_.get(); }
    // The surface when there is one, else the picture view; none before the media opened.
    platform::View* frameView() const;
    platform::VideoSurface* surface() const { return surface_.get(); }
    platform::PlayerEngine& engine() const { return *engine_; }
    bool hiddenHUD() const { return hiddenHUD_; }
    bool fullscreen() const { return fullscreen_; }

    void didReceiveMemoryWarning() override;
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedOrientations() const override
    {
        return platform::OrientationAll & ~platform::OrientationPortraitUpsideDown;
    }

    // ---- engine host ----
    void drawVideoFrame(const std::shared_ptr<platform::VideoFrame>& frame) override;
    void drawArtwork(const platform::ArtworkFrame& artwork) override;
    void setSpinning(bool on) override;
    bool isSpinning() const override;
    void reportPosition(double position, double duration) override;
    void decoderReady() override;
    void decoderFailed() override;
    void outOfMemory() override;

protected:
    // The twin finishes with start(): it needs its own shared pointer as the engine's host.
    PlaybackPane(const std::string& path, const platform::Value& parameters, bool audioEnabled,
                 platform::PlayerParameterKeys keys, platform::PlayerEngine::PositionHistory* history);
    void start();

    virtual std::string typeText() const = 0;
    virtual PlaybackPaneDelegate* paneDelegate() const = 0;
    // The media opened while the pane was already on screen.
    virtual void startAfterOpen() = 0;
    // The teacher pane's surface follows the root view; the courseware pane's keeps its frame.
    virtual bool surfaceFollowsRoot() const = 0;
    // A double tap on the pictures.
    virtual void handleDoubleTap() = 0;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupPresentView();
    void setupUserInteraction();
    void showHUD(bool show);
    void fullscreenMode(bool on);

private:
    void observeApplication();
    void stopObserving();
    void watchForFirstFrames();
    void lookForFirstFrames(platform::Timer& timer);
    bool askingForMedia() const;

    std::shared_ptr<platform::PlayerEngine> engine_;
    std::shared_ptr<platform::ActivityIndicator> spinner_;
    std::shared_ptr<platform::VideoSurface> surface_;       // the frame view
    std::shared_ptr<platform::VideoSurface> pictureView_;   // RGB frames and covers without it
    std::shared_ptr<platform::Timer> firstFramesWatch_;
    // The time the pane has asked for its media so far, and when the watch last looked.
    double askedFor_ = 0;
    double watchedAt_ = 0;
    bool hiddenHUD_ = false;
    bool fullscreen_ = false;
    bool savedIdleTimer_ = false;
    bool alertShown_ = false;
};
