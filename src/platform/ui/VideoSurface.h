#pragma once

#include "platform/media/player/MovieFrame.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

// The frame view of a player: draws the last video frame it was given (black before the
// first), placed by its content mode: aspect fit shows the whole picture centred, every other
// mode fills the view, centred and cropped. The painter converts the part in view to the view's
// pixels and keeps that picture until the next frame.
class VideoSurface : public View {
public:
    // Nothing when the surface cannot be set up (tests force that with the switch below).
    static std::shared_ptr<VideoSurface> create(Rect frame, int frameWidth, int frameHeight);
    static void setFailsSetUpForTesting(bool fails);

    VideoSurface(Rect frame, int frameWidth, int frameHeight);
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Keeps the frame until the next, placed by the frame's own size; none redraws the last.
    void render(std::shared_ptr<VideoFrame> frame);
    const std::shared_ptr<VideoFrame>& lastFrame() const { return frame_; }
    // A still picture in place of frames (the cover of a clip without video); centred at its
    // size in points under ContentMode::Center.
    void showPicture(PixelImageRef picture);
    const PixelImageRef& picture() const { return picture_; }
    // Where the picture lands in the view's bounds under the content mode.
    Rect pictureRect() const;

    void draw(Painter& painter, Rect dirty) override;
    // "black" before its first frame or picture, "picture" once it has one.
    std::string stateText() const override { return frame_ || picture_ ? "picture" : "black"; }
    // What the painter made of the last frame (tests look at it); null before the first draw.
    const PixelCache* drawnPicture() const { return cache_.get(); }

private:
    // The part of the frame in view, in frame pixels.
    struct Crop {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Crop&) const = default;
    };

    int frameWidth_;
    int frameHeight_;
    std::shared_ptr<VideoFrame> frame_;
    PixelImageRef picture_;
    std::unique_ptr<PixelCache> cache_;
    Crop crop_;

    // The whole of what is shown; no planes when there is nothing.
    PixelBuffer shownPixels() const;
    Crop cropInView(const Rect& picture, const PixelBuffer& pixels) const;
    static PixelBuffer cropped(const PixelBuffer& pixels, const Crop& crop);
};

}  // namespace platform
