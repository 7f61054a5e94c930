#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

namespace platform {

// A scroll view that zooms what it shows between 1 and a maximum scale, keeping the point in
// the middle of the view where it is. By default the zoomed view fills the bounds at scale 1
// and grows with the scale; a subclass with a layout of its own replaces layOutZoomed.
class ZoomScrollView : public ScrollView {
public:
    ZoomScrollView();
    explicit ZoomScrollView(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kDefaultMaximumZoomScale = 2;

    double zoomScale() const { return zoomScale_; }
    // Clamped to 1 ... maximumZoomScale.
    void setZoomScale(double scale);
    // The same, keeping the content point `anchor` (in this view's coordinates, as a pinch's
    // fingers are) where it is on screen.
    void setZoomScale(double scale, Point anchor);
    // In to the maximum, or back to 1 when zoomed at all (a double tap).
    void toggleZoom();
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }

    View* zoomedView() const { return zoomedView_.get(); }
    void setZoomedView(std::shared_ptr<View> view);

protected:
    // Lays the content out at zoomScale().
    virtual void layOutZoomed();
    // Back to scale 1 at the origin without laying out (the content is about to change).
    void forgetZoom();
    void boundsSizeDidChange(Size oldSize) override;

private:
    double zoomScale_ = 1;
    double maximumZoomScale_ = kDefaultMaximumZoomScale;
    std::shared_ptr<View> zoomedView_;
};

}  // namespace platform
