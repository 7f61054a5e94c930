/*
 * Shows a player's newest video frame: create refuses bad sizes, render keeps the frame and asks
 * for a redraw, and draw hands the frame's planes to the painter in the rectangle pictureRect
 * works out from the frame size and the content mode.
 */
#include "platform/media/VideoSurface.h"

#include "platform/ui/Painter.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
// Atomic, so a test may flip it from any thread; while it is true, every create returns nullptr.
std::atomic<bool> failsSetUp{false};
}

const ClassInfo& VideoSurface::classInfo()
{
    static const ClassInfo info("VideoSurface", &View::classInfo());
    return info;
}

std::shared_ptr<VideoSurface> VideoSurface::create(Rect frame, int frameWidth, int frameHeight)
{
    // pictureRect divides by both frame sizes, so zero or negative ones are refused here.
    if (failsSetUp || frameWidth <= 0 || frameHeight <= 0) return nullptr;
    return std::make_shared<VideoSurface>(frame, frameWidth, frameHeight);
}

void VideoSurface::setFailsSetUpForTesting(bool fails) { failsSetUp = fails; }

VideoSurface::VideoSurface(Rect frame, int frameWidth, int frameHeight)
    : View(frame), frameWidth_(frameWidth), frameHeight_(frameHeight)
{
    setBackgroundColor(Color::black());
    setContentMode(ContentMode::AspectFit);
}

void VideoSurface::render(std::shared_ptr<VideoFrame> frame)
{
    if (frame) frame_ = std::move(frame);
    setNeedsDisplay();
}

Rect VideoSurface::pictureRect() const
{
    Rect area = bounds();
    double sx = area.width / frameWidth_;
    double sy = area.height / frameHeight_;
    // E.g. bounds 400x200 and frame 640x480: sx is 0.625 and sy about 0.417; fit takes 0.417 for a
    // 267x200 picture at x 67, while fill takes 0.625 for 400x300 at y -50, cut by draw's clip.
    double scale = contentMode() == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    double width = frameWidth_ * scale;
    double height = frameHeight_ * scale;
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

void VideoSurface::draw(Painter& painter, Rect dirty)
{
    View::draw(painter, dirty);
    if (!frame_ || !frame_->picture) return;
    PixelBuffer pixels;
    pixels.format = frame_->format == VideoFrameFormat::YUV ? PixelFormat::YUV420P : PixelFormat::RGB24;
    pixels.width = frame_->width;
    pixels.height = frame_->height;
    for (int plane = 0; plane < (pixels.format == PixelFormat::YUV420P ? 3 : 1); ++plane) {
        pixels.planes[plane] = frame_->plane(plane);
        pixels.strides[plane] = frame_->lineSize(plane);
    }
    painter.save();
    painter.clipRect(bounds());
    painter.drawPixels(pixels, pictureRect());
    painter.restore();
}

}  // namespace platform
