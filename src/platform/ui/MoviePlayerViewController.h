#pragma once

#include "platform/media/player/PlayerEngine.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {

class ActivityIndicator;
class Button;
class Control;
class Slider;
class VideoSurface;
class View;

// The system's full-screen movie player: one stream on the player engine, the pictures over
// the whole screen, and a control bar with play/pause, the position (a slider acting on
// release) and a done control that dismisses it.
class MoviePlayerViewController : public ViewController, public PlayerEngineHost {
public:
    // Starts opening the address at once.
    static std::shared_ptr<MoviePlayerViewController> initWithContentURL(const std::string& address);
    explicit MoviePlayerViewController(std::string address);
    ~MoviePlayerViewController() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    PlayerEngine& engine() const { return *engine_; }
    const std::string& contentURL() const { return address_; }
    Button* playPauseButton() const { return playPause_.get(); }
    Slider* positionSlider() const { return slider_.get(); }
    Button* doneButton() const { return done_.get(); }
    VideoSurface* surface() const { return surface_.get(); }
    bool prefersStatusBarHidden() const override { return true; }

    // ---- engine host ----
    void drawVideoFrame(const std::shared_ptr<VideoFrame>& frame) override;
    void drawArtwork(const ArtworkFrame&) override {}
    void setSpinning(bool on) override;
    bool isSpinning() const override;
    void reportPosition(double position, double duration) override;
    void decoderReady() override;
    void decoderFailed() override;
    void outOfMemory() override {}

protected:
    void start();
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void addControls(View& root);
    void setupSurface();
    void togglePlay();
    void seek(Control& slider);
    void showPlayState();

    std::string address_;
    std::shared_ptr<PlayerEngine> engine_;
    std::shared_ptr<VideoSurface> surface_;
    std::shared_ptr<ActivityIndicator> spinner_;
    std::shared_ptr<Button> playPause_, done_;
    std::shared_ptr<Slider> slider_;
    double duration_ = 0;
};

}  // namespace platform
