/*
 * Zooms a scroll view's content. The content size and the zoomed view's frame are the bounds times
 * zoomScale_. Each scale change stores the new scale, lays out again, then moves the content
 * offset so an anchor point keeps its place on screen, clamped to the scroll range. A bounds
 * change lays out again at the same scale.
 */
#include "platform/ui/ZoomScrollView.h"

#include <algorithm>

namespace platform {

const ClassInfo& ZoomScrollView::classInfo()
{
    static const ClassInfo info("ZoomScrollView", &ScrollView::classInfo());
    return info;
}

ZoomScrollView::ZoomScrollView() = default;

ZoomScrollView::ZoomScrollView(Rect frame) : ScrollView(frame) {}

void ZoomScrollView::setZoomedView(std::shared_ptr<View> view)
{
    if (zoomedView_) zoomedView_->removeFromSuperview();
    zoomedView_ = std::move(view);
    if (zoomedView_) addSubview(zoomedView_);
    layOutZoomed();
}

void ZoomScrollView::setZoomScale(double scale)
{
    // The point in the middle of the view stays there.
    Point offset = contentOffset();
    setZoomScale(scale, {offset.x + width() / 2, offset.y + height() / 2});
}

void ZoomScrollView::setZoomScale(double scale, Point anchor)
{
    scale = std::clamp(scale, 1.0, maximumZoomScale_);
    Point offset = contentOffset();
    Point onScreen{anchor.x - offset.x, anchor.y - offset.y};
    // zoomScale_ is never below 1, because it is clamped here and forgetZoom resets it to 1, so
    // this never divides by zero.
    double factor = scale / zoomScale_;
    zoomScale_ = scale;
    // The layout runs before the offset range is read below, so that range is read after the new
    // content size is set.
    layOutZoomed();
    // The anchor scales by factor, and its old screen position is subtracted. For example, with
    // anchor (300,200), offset (100,0) and a scale going from 1 to 2, onScreen is (200,200) and
    // the target is (400,200).
    Point target{anchor.x * factor - onScreen.x, anchor.y * factor - onScreen.y};
    Point min = minimumOffset(), max = maximumOffset();
    setContentOffset({std::clamp(target.x, min.x, max.x), std::clamp(target.y, min.y, max.y)});
}

void ZoomScrollView::toggleZoom() { setZoomScale(zoomScale_ > 1 ? 1 : maximumZoomScale_); }

void ZoomScrollView::forgetZoom()
{
    // The content size and the frame stay at the old scale until the next layout.
    zoomScale_ = 1;
    setContentOffset({0, 0});
}

void ZoomScrollView::layOutZoomed()
{
    Size shown{width() * zoomScale_, height() * zoomScale_};
    setContentSize(shown);
    if (zoomedView_) zoomedView_->setFrame({0, 0, shown.width, shown.height});
}

void ZoomScrollView::boundsSizeDidChange(Size oldSize)
{
    ScrollView::boundsSizeDidChange(oldSize);
    layOutZoomed();
}

}  // namespace platform
