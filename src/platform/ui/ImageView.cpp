/*
 * Shows one picture placed in the view's bounds by the content mode, or steps through a list of
 * animation frames on a view ticker. The ticker calls step(), which advances frame_ and counts
 * completed cycles; draw() asks currentImage() which picture is due and hands the picture's name
 * and a target rectangle to the painter. The animation state (animating_, frame_, cycles_) is
 * shared by startAnimating, stopAnimating, step and currentImage. draw() also reports each drawing
 * to the ticker through viewDrawn().
 */
#include "platform/ui/ImageView.h"

#include "platform/gfx/Painter.h"

#include <algorithm>

namespace platform {

namespace {

// Where the picture goes in the bounds for the content mode.
Rect placeImage(ContentMode mode, Size picture, Size box)
{
    // Stretching to the whole box is also the answer for a picture with no size, since the scale
    // factors below would divide by zero.
    if (mode == ContentMode::ScaleToFill || picture.width <= 0 || picture.height <= 0)
        return {0, 0, box.width, box.height};
    // Fit takes the smaller scale factor so the whole picture shows, and fill takes the larger so
    // no gap is left. For a 100x50 picture in a 200x200 box, fit gives s=2 (200x100 at x=0, y=50)
    // and fill gives s=4 (400x200 at x=-100, y=0).
    if (mode == ContentMode::AspectFit || mode == ContentMode::AspectFill) {
        const double sx = box.width / picture.width, sy = box.height / picture.height;
        const double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
        picture = {picture.width * s, picture.height * s};
    }
    // Every mode starts centred on both axes; the four edge modes below then pin just one axis.
    // Any other mode keeps the picture's own size, centred.
    double x = (box.width - picture.width) / 2, y = (box.height - picture.height) / 2;
    if (mode == ContentMode::Top)
        y = 0;
    else if (mode == ContentMode::Bottom)
        y = box.height - picture.height;
    else if (mode == ContentMode::Left)
        x = 0;
    else if (mode == ContentMode::Right)
        x = box.width - picture.width;
    return {x, y, picture.width, picture.height};
}

}  // namespace

const ClassInfo& ImageView::classInfo()
{
    static const ClassInfo info("ImageView", &View::classInfo());
    return info;
}

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImageRef image) : image_(std::move(image))
{
    setUserInteractionEnabled(false);
    // A view made from an image takes the image's natural size, at the origin.
    if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}

ImageView::~ImageView() = default;

void ImageView::setImage(ImageRef image)
{
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImageRef> images)
{
    animationImages_ = std::move(images);
    // An empty list stops the animation, so step() never takes a modulo by zero.
    if (animationImages_.empty()) stopAnimating();
}

double ImageView::animationDuration() const
{
    if (animationDuration_ > 0) return animationDuration_;
    // Without an explicit duration, each frame lasts 1/30 s: for example, 12 images last 0.4 s.
    return static_cast<double>(animationImages_.size()) / 30.0;
}

void ImageView::startAnimating()
{
    // Starting again while already animating keeps the current frame and cycle count.
    if (animationImages_.empty() || animating_) return;
    animating_ = true;
    frame_ = 0;
    cycles_ = 0;
    // The interval is the duration split evenly over the frames, so one tick shows one frame.
    stepper_.setInterval(animationDuration() / static_cast<double>(animationImages_.size()));
    stepper_.setActive(true);
}

void ImageView::stopAnimating()
{
    animating_ = false;
    stepper_.setActive(false);
    frame_ = 0;
}

void ImageView::step()
{
    frame_ = (frame_ + 1) % animationImages_.size();
    // A cycle ends when the frame wraps to 0, and a repeat count of 0 loops forever. With 3 frames
    // and a count of 2, the second wrap sets cycles_ to 2 and stops the animation.
    if (frame_ == 0 && repeatCount_ > 0 && ++cycles_ >= repeatCount_) stopAnimating();
}

ImageRef ImageView::currentImage() const
{
    // The bound check covers a frame index past the end of a list replaced by a shorter one
    // mid-animation. Animation wins over the highlighted image, and the highlighted image wins
    // over the plain one.
    if (isAnimating() && frame_ < animationImages_.size()) return animationImages_[frame_];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

// The size offered is ignored: the fit is the plain image's size, not the current frame's.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

std::string ImageView::stateText() const
{
    auto current = currentImage();
    std::string s = current ? "image=" + current->name() : "";
    if (isAnimating()) s += s.empty() ? "animating" : " animating";
    return s;
}

void ImageView::draw(Painter& painter, Rect)
{
    // Telling the ticker the view was drawn is what lets a paused animation step again.
    if (animating_) stepper_.viewDrawn();
    const ImageRef image = currentImage();
    if (!image)
        return;
    const Size box = bounds().size();
    // A picture the bundle lacks has no size to place: its placeholder covers the view, so the
    // gap shows.
    if (!image->exists() && image->size() == Size{}) {
        painter.drawImage(image->name(), {0, 0, box.width, box.height});
        return;
    }
    // A stretchable picture fills the view whatever its mode; its caps keep their size.
    if (image->isStretchable())
        painter.drawStretchableImage(image->name(), image->capInsets(), {0, 0, box.width, box.height});
    else
        painter.drawImage(image->name(), placeImage(contentMode(), image->size(), box));
}

}  // namespace platform
