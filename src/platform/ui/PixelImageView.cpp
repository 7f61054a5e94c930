#include "platform/ui/PixelImageView.h"

#include "platform/ui/Painter.h"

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

void PixelImageView::draw(Painter& painter, Rect)
{
    if (!pixels_ || pixels_->isEmpty() || width() <= 0 || height() <= 0) return;
    const double scale = std::max(width() / pixels_->width(), height() / pixels_->height());
    const double w = pixels_->width() * scale;
    const double h = pixels_->height() * scale;
    PixelBuffer buffer;
    buffer.width = pixels_->width();
    buffer.height = pixels_->height();
    buffer.planes[0] = pixels_->rgb().data();
    buffer.strides[0] = pixels_->width() * 3;
    painter.save();
    painter.clipRect({0, 0, width(), height()});
    painter.drawPixels(buffer, {(width() - w) / 2, (height() - h) / 2, w, h});
    painter.restore();
}

}  // namespace platform
