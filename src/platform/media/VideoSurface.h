#pragma once

#include "platform/media/MovieFrame.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

// The frame view of a player: draws the last video frame it was given (black before the
// first), placed by its content mode: aspect fit shows the whole picture centred, every other
// mode fills the view, centred and cropped. The painter scales it to the view's pixels.
class VideoSurface : public View {
public:
    // Nothing when the surface cannot be set up (tests force that with the switch below).
    static std::shared_ptr<VideoSurface> create(Rect frame, int frameWidth, int frameHeight);
    static void setFailsSetUpForTesting(bool fails);

    VideoSurface(Rect frame, int frameWidth, int frameHeight);
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Keeps the frame until the next; none redraws the last.
    void render(std::shared_ptr<VideoFrame> frame);
    const std::shared_ptr<VideoFrame>& lastFrame() const { return frame_; }
    // Where the picture lands in the view's bounds under the content mode.
    Rect pictureRect() const;

    void draw(Painter& painter, Rect dirty) override;

private:
    int frameWidth_;
    int frameHeight_;
    std::shared_ptr<VideoFrame> frame_;
};

}  // namespace platform
