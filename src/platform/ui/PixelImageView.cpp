/*
 * Draws pixels_, or while animating the frame at frame_, scaled to fill the view and cut at its
 * edges. The stepper_ ticker advances frame_ in a loop, and draw tells the stepper each time a
 * frame has been drawn.
 */
#include "platform/ui/PixelImageView.h"

#include "platform/gfx/Painter.h"

#include <algorithm>

namespace platform {

const ClassInfo& PixelImageView::classInfo()
{
    static const ClassInfo info("PixelImageView", &View::classInfo());
    return info;
}

void PixelImageView::setPixels(PixelImageRef pixels)
{
    pixels_ = std::move(pixels);
    setNeedsDisplay();
}

PixelImageView::~PixelImageView() { stopAnimating(); }

void PixelImageView::setAnimationFrames(std::vector<PixelImageRef> frames, double duration)
{
    // Stops first, so the stepper is inactive and frame_ is back at 0 while frames_ is replaced.
    stopAnimating();
    frames_ = std::move(frames);
    duration_ = duration;
}

void PixelImageView::startAnimating()
{
    if (frames_.empty() || animating_) return;
    animating_ = true;
    frame_ = 0;
    // Each frame gets an equal share of the duration: 10 frames over 1 second show for 0.1 seconds
    // each. A duration of 0 or less falls back to 30 frames a second.
    stepper_.setInterval(duration_ > 0 ? duration_ / static_cast<double>(frames_.size()) : 1.0 / 30);
    stepper_.setActive(true);
    setNeedsDisplay();
}

void PixelImageView::stopAnimating()
{
    animating_ = false;
    stepper_.setActive(false);
    frame_ = 0;
}

const PixelImageRef& PixelImageView::currentPixels() const
{
    return isAnimating() && frame_ < frames_.size() ? frames_[frame_] : pixels_;
}

void PixelImageView::draw(Painter& painter, Rect)
{
    if (animating_) stepper_.viewDrawn();
    const PixelImageRef& shown = currentPixels();
    if (!shown || shown->isEmpty() || width() <= 0 || height() <= 0) return;
    // The larger scale fills the view. A 100×50 image in an 80×80 view scales by 1.6 to 160×80,
    // sits at x=-40, and is cut to the view's bounds.
    const double scale = std::max(width() / shown->width(), height() / shown->height());
    const double w = shown->width() * scale;
    const double h = shown->height() * scale;
    PixelBuffer buffer;
    buffer.width = shown->width();
    buffer.height = shown->height();
    buffer.planes[0] = shown->rgb().data();
    // Rows are packed at three bytes per pixel, matching the size that PixelImage checks.
    buffer.strides[0] = shown->width() * 3;
    // The clip is saved and restored so that it does not reach whatever the painter draws next.
    painter.save();
    painter.clipRect({0, 0, width(), height()});
    painter.drawPixels(buffer, {(width() - w) / 2, (height() - h) / 2, w, h});
    painter.restore();
}

}  // namespace platform
