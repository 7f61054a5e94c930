/*
 * Draws a player's video frames, or a still picture in their place, scaled into the view by its
 * content mode. render and showPicture store the source, take its size for placement, mark the
 * painter's cache changed when there is one and ask for a redraw. draw then gathers the source as
 * planes (shownPixels), places it (pictureRect), works out which source pixels are in view
 * (cropInView), moves the plane pointers to that part (cropped) and hands it to the painter with
 * its place on screen. A frame with pixels is drawn before a still picture when both are set.
 */
#include "platform/ui/VideoSurface.h"

#include "platform/gfx/Painter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {
// One switch for every surface in the process, read by create and set only through
// setFailsSetUpForTesting.
std::atomic<bool> failsSetUp{false};
}

const ClassInfo& VideoSurface::classInfo()
{
    static const ClassInfo info("VideoSurface", &View::classInfo());
    return info;
}

std::shared_ptr<VideoSurface> VideoSurface::create(Rect frame, int frameWidth, int frameHeight)
{
    // A size that is not positive is refused because pictureRect divides the view's size by it.
    if (failsSetUp || frameWidth <= 0 || frameHeight <= 0) return nullptr;
    return std::make_shared<VideoSurface>(frame, frameWidth, frameHeight);
}

void VideoSurface::setFailsSetUpForTesting(bool fails) { failsSetUp = fails; }

VideoSurface::VideoSurface(Rect frame, int frameWidth, int frameHeight)
    : View(frame), frameWidth_(frameWidth), frameHeight_(frameHeight)
{
    // Black shows before the first frame and in the bars that aspect fit leaves around the
    // picture.
    setBackgroundColor(Color::black());
    setContentMode(ContentMode::AspectFit);
}

void VideoSurface::render(std::shared_ptr<VideoFrame> frame)
{
    // A null frame keeps the last frame and only asks for a redraw.
    if (frame) {
        // A stream may change its picture size on the way: each frame is placed by its own.
        if (frame->width > 0 && frame->height > 0) {
            frameWidth_ = frame->width;
            frameHeight_ = frame->height;
        }
        frame_ = std::move(frame);
        // The cache holds the converted picture of the last frame; marking it makes the next draw
        // convert again.
        if (cache_) cache_->markChanged();
    }
    setNeedsDisplay();
}

void VideoSurface::showPicture(PixelImageRef picture)
{
    picture_ = std::move(picture);
    // A null picture clears it and keeps the last size; a picture's pixel size is used as its size
    // in points.
    if (picture_) {
        frameWidth_ = picture_->width();
        frameHeight_ = picture_->height();
    }
    if (cache_) cache_->markChanged();
    setNeedsDisplay();
}

// Scales by the frame's pixel size. For a 320x240 view and a 1920x1080 frame, sx is 1/6 and sy is
// 2/9: aspect fit takes 1/6, giving 320x180 at y 30; Center takes 1, giving 1920x1080 at (-800,
// -420); every other mode takes 2/9, giving about 426.7x240 at x -53.3.
Rect VideoSurface::pictureRect() const
{
    Rect area = bounds();
    double sx = area.width / frameWidth_;
    double sy = area.height / frameHeight_;
    double scale = contentMode() == ContentMode::AspectFit ? std::min(sx, sy)
                   : contentMode() == ContentMode::Center  ? 1
                                                           : std::max(sx, sy);
    double width = frameWidth_ * scale;
    double height = frameHeight_ * scale;
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

// A frame supplies three planes when it is YUV and one packed RGB plane otherwise; a still picture
// supplies one RGB plane, three bytes a pixel, with rows packed at its width.
PixelBuffer VideoSurface::shownPixels() const
{
    PixelBuffer pixels;
    if (frame_ && frame_->picture) {
        const bool yuv = frame_->format == VideoFrameFormat::YUV;
        pixels.format = yuv ? PixelFormat::YUV420P : PixelFormat::RGB24;
        pixels.width = frame_->width;
        pixels.height = frame_->height;
        pixels.fullRange = frame_->fullRange;
        pixels.matrix = frame_->bt709 ? YuvMatrix::BT709 : YuvMatrix::BT601;
        for (int plane = 0; plane < (yuv ? 3 : 1); ++plane) {
            pixels.planes[plane] = frame_->plane(plane);
            pixels.strides[plane] = frame_->lineSize(plane);
        }
    } else if (picture_) {
        pixels.width = picture_->width();
        pixels.height = picture_->height();
        pixels.planes[0] = picture_->rgb().data();
        pixels.strides[0] = picture_->width() * 3;
    }
    return pixels;
}

// Intersects the bounds with the picture's place, then maps that overlap to source pixels. With
// the picture at x -53.3 and 426.7 wide for 1920 pixels, sx is 4.5, so view x 0 to 320 becomes
// pixels 240 up to 1680, a crop of 240 wide 1440. The start is floored and the end ceiled so
// partly shown pixels are kept; the end is capped at the frame's size.
VideoSurface::Crop VideoSurface::cropInView(const Rect& picture, const PixelBuffer& pixels) const
{
    const Rect area = bounds();
    const double left = std::max(area.x, picture.x), top = std::max(area.y, picture.y);
    const double right = std::min(area.maxX(), picture.maxX()), bottom = std::min(area.maxY(), picture.maxY());
    // No overlap gives an empty crop, which draw skips.
    if (right <= left || bottom <= top) return {};
    const double sx = pixels.width / picture.width, sy = pixels.height / picture.height;
    Crop crop{static_cast<int>(std::floor((left - picture.x) * sx)), static_cast<int>(std::floor((top - picture.y) * sy)),
              0, 0};
    // Chroma rows and columns cover two pixels each: a 4:2:0 crop starts on an even pixel.
    if (pixels.format == PixelFormat::YUV420P) {
        // An odd start such as 241 becomes 240; the width is taken after, so it grows by one to
        // keep the same end.
        crop.x &= ~1;
        crop.y &= ~1;
    }
    crop.width = std::min(pixels.width, static_cast<int>(std::ceil((right - picture.x) * sx))) - crop.x;
    crop.height = std::min(pixels.height, static_cast<int>(std::ceil((bottom - picture.y) * sy))) - crop.y;
    return crop;
}

// Only pointers move: the strides stay the source's, so each row still steps through the whole
// frame.
PixelBuffer VideoSurface::cropped(const PixelBuffer& pixels, const Crop& crop)
{
    PixelBuffer part = pixels;
    part.width = crop.width;
    part.height = crop.height;
    const bool yuv = pixels.format == PixelFormat::YUV420P;
    for (int plane = 0; plane < (yuv ? 3 : 1); ++plane) {
        // The two chroma planes of 4:2:0 are half size both ways, so their offsets are halved; the
        // even start keeps them on the same pixels.
        const int shift = plane == 0 ? 0 : 1;
        const int bytesPerPixel = yuv ? 1 : 3;
        part.planes[plane] = pixels.planes[plane] + static_cast<ptrdiff_t>(crop.y >> shift) * pixels.strides[plane] +
                             (crop.x >> shift) * bytesPerPixel;
    }
    return part;
}

void VideoSurface::draw(Painter& painter, Rect dirty)
{
    View::draw(painter, dirty);
    const PixelBuffer pixels = shownPixels();
    if (!pixels.planes[0]) return;
    const Rect picture = pictureRect();
    // Only the part in view is converted, so a filled view costs no more than its own pixels.
    const Crop crop = cropInView(picture, pixels);
    if (crop.width <= 0 || crop.height <= 0) return;
    // The cache holds the converted crop, so a different part in view needs converting again even
    // with the same frame.
    if (cache_ && !(crop == crop_)) cache_->markChanged();
    crop_ = crop;
    const double sx = picture.width / pixels.width, sy = picture.height / pixels.height;
    // Maps the crop back to view points; in the example above, 240 * (426.7 / 1920) - 53.3 gives
    // 0. The clip then trims what floor, ceil and even rounding pushed past the bounds.
    const Rect shown{picture.x + crop.x * sx, picture.y + crop.y * sy, crop.width * sx, crop.height * sy};
    painter.save();
    painter.clipRect(bounds());
    painter.drawCachedPixels(cropped(pixels, crop), shown, cache_);
    painter.restore();
}

}  // namespace platform
