#pragma once

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTicker.h"

#include <memory>
#include <vector>

namespace platform {

// Shows an image (drawn per the content mode), or cycles through animation images on the run
// loop clock. An animation keeps its started state while its view is hidden or off the screen,
// but costs nothing there: it steps again once the view is drawn. Takes no touches unless made
// tappable.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(ImageRef image);
    ~ImageView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const ImageRef& image() const { return image_; }
    void setImage(ImageRef image);
    void setImageNamed(const std::string& name) { setImage(Image::named(name)); }
    const ImageRef& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImageRef image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Frames shown one after the other over the duration (default: 1/30 s each).
    void setAnimationImages(std::vector<ImageRef> images);
    const std::vector<ImageRef>& animationImages() const { return animationImages_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    double animationDuration() const;
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    // Started and not stopped (whether or not it shows).
    bool isAnimating() const { return animating_; }
    // Whether a timer steps it now.
    bool isStepping() const { return stepper_.isTicking(); }
    // What is on screen now: the animation frame while animating, else the image.
    ImageRef currentImage() const;

    Size sizeThatFits(Size size) const override;
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

private:
    ImageRef image_;
    ImageRef highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImageRef> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    size_t frame_ = 0;
    int cycles_ = 0;
    bool animating_ = false;
    ViewTicker stepper_{*this, 0, [this] { step(); }};

    void step();
};

}  // namespace platform
