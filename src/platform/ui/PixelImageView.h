#pragma once

#include "platform/gfx/PixelImage.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTicker.h"

#include <memory>
#include <vector>

namespace platform {

// Shows a picture held as pixels (a picked or taken photo), filling the view with its middle
// and cutting what sticks out, so thumbnails of any shape line up.
class PixelImageView : public View {
public:
    using View::View;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    ~PixelImageView() override;

    const PixelImageRef& pixels() const { return pixels_; }
    void setPixels(PixelImageRef pixels);

    // Frames shown in turn, each for an equal share of the duration, over and over while
    // animating (a decoded GIF). The animation keeps its started state while the view is
    // hidden or off the screen, but steps (a timer, a redraw of its own rectangle) only while
    // it shows.
    void setAnimationFrames(std::vector<PixelImageRef> frames, double duration);
    const std::vector<PixelImageRef>& animationFrames() const { return frames_; }
    double animationDuration() const { return duration_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Whether its timer runs (it shows and animates).
    bool isStepping() const { return stepper_.isTicking(); }
    // What is on screen now: the animation frame while animating, else the pixels.
    const PixelImageRef& currentPixels() const;

    void draw(Painter& painter, Rect) override;

private:
    PixelImageRef pixels_;
    std::vector<PixelImageRef> frames_;
    double duration_ = 0;
    size_t frame_ = 0;
    bool animating_ = false;
    ViewTicker stepper_{*this, 0, [this] { frame_ = (frame_ + 1) % frames_.size(); }};
};

}  // namespace platform
