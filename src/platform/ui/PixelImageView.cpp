#include "platform/ui/PixelImageView.h"

#include "platform/base/RunLoop.h"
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
    stopAnimating();
    frames_ = std::move(frames);
    duration_ = duration;
}

void PixelImageView::startAnimating()
{
    if (frames_.empty() || isAnimating()) return;
    frame_ = 0;
    const double step = duration_ > 0 ? duration_ / static_cast<double>(frames_.size()) : 1.0 / 30;
    std::weak_ptr<Responder> weak = weak_from_this();
    timer_ = Timer::schedule(seconds(step), true, nullptr, [weak, this](Timer&) {
        if (!weak.lock()) return;
        frame_ = (frame_ + 1) % frames_.size();
        setNeedsDisplay();
    });
    setNeedsDisplay();
}

void PixelImageView::stopAnimating()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
    frame_ = 0;
}

bool PixelImageView::isAnimating() const { return timer_ && timer_->isValid(); }

const PixelImageRef& PixelImageView::currentPixels() const
{
    return isAnimating() && frame_ < frames_.size() ? frames_[frame_] : pixels_;
}

void PixelImageView::draw(Painter& painter, Rect)
{
    const PixelImageRef& shown = currentPixels();
    if (!shown || shown->isEmpty() || width() <= 0 || height() <= 0) return;
    const double scale = std::max(width() / shown->width(), height() / shown->height());
    const double w = shown->width() * scale;
    const double h = shown->height() * scale;
    PixelBuffer buffer;
    buffer.width = shown->width();
    buffer.height = shown->height();
    buffer.planes[0] = shown->rgb().data();
    buffer.strides[0] = shown->width() * 3;
    painter.save();
    painter.clipRect({0, 0, width(), height()});
    painter.drawPixels(buffer, {(width() - w) / 2, (height() - h) / 2, w, h});
    painter.restore();
}

}  // namespace platform
