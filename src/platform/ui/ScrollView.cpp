/*
 * A clipping view whose bounds origin is the content offset. The offset moves by direct setting,
 * by finger drags (dragBegan, dragMoved, dragEnded), by the wheel, or by timed animations. Those
 * animations run on a repeating Timer at about sixty steps a second with an ease-out curve. Each
 * actual change of offset is told to a weakly held delegate, then to every registered observer,
 * then to the didScroll hook. When a drag ends, the view settles to a resting offset kept inside
 * the content range, rounded to whole pages when paging is on.
 */
#include "platform/ui/ScrollView.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kFrameSeconds = 1.0 / 60;
}

const ClassInfo& ScrollView::classInfo()
{
    static const ClassInfo info("ScrollView", &View::classInfo());
    return info;
}

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() { stopAnimation(); }

template <class F>
void ScrollView::tell(F f)
{
    // Keeps this view alive while callbacks run, in case one of them drops the last owner.
    auto keep = weak_from_this().lock();
    if (auto* d = delegate_.get()) f(*d);
    // Iterates over a copy so callbacks may add or remove observers. Each entry is checked again
    // so a removed observer is not called.
    auto observers = observers_;
    for (auto* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) f(*o);
}

void ScrollView::setContentSize(Size size)
{
    // Views that size their content while laying out would otherwise ask for layout forever.
    if (size == contentSize_) return;
    contentSize_ = size;
    setNeedsLayout();
}

// The lowest offset is the negative of the insets; a top inset of 60 gives a minimum y of -60.
Point ScrollView::minimumOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// For content 1000 high, no bottom inset and bounds 480 high, the maximum y is 520. Content
// shorter than the bounds gives maximum equal to minimum.
Point ScrollView::maximumOffset() const
{
    Point min = minimumOffset();
    Rect b = bounds();
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clamped(Point offset) const
{
    Point min = minimumOffset(), max = maximumOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::moveOffset(Point offset)
{
    Rect b = bounds();
    // An unchanged offset notifies nobody.
    if (b.x == offset.x && b.y == offset.y) return;
    setBounds({offset.x, offset.y, b.width, b.height});
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
    didScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // Any running animation stops first, so the newest request wins.
    stopAnimation();
    if (!animated) {
        moveOffset(offset);
        return;
    }
    animateOffset(offset, kScrollDuration, false);
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated)
{
    Rect b = bounds();
    Point offset = b.origin();
    // The bottom edge is checked before the top, so a rect taller than the bounds ends with its
    // top shown. For bounds y 0 and height 480, a rect at y 600, height 100 gives offset 220.
    if (rect.maxY() > b.maxY()) offset.y = rect.maxY() - b.height;
    if (rect.y < offset.y) offset.y = rect.y;
    if (rect.maxX() > b.maxX()) offset.x = rect.maxX() - b.width;
    if (rect.x < offset.x) offset.x = rect.x;
    setContentOffset(clamped(offset), animated);
}

void ScrollView::animateOffset(Point target, double duration, bool settling)
{
    stopAnimation();
    Point from = contentOffset();
    // A duration of 0.3 gives 18 steps of one frame each; at least one step is always taken.
    int steps = std::max(1, static_cast<int>(std::lround(duration / kFrameSeconds)));
    decelerating_ = settling;
    // The counter is shared so every call of the closure advances the same count.
    auto step = std::make_shared<int>(0);
    std::weak_ptr<Responder> weak = weak_from_this();
    animationMotion_ = std::make_unique<Motion>();
    animation_ = Timer::schedule(seconds(duration / steps), true, nullptr,
                                 [weak, this, from, target, steps, step, settling](Timer& timer) {
                                     // The closure holds only a weak link; once the view is gone
                                     // the timer stops before this is touched.
                                     auto keep = weak.lock();
                                     if (!keep) return timer.invalidate();
                                     double t = static_cast<double>(++*step) / steps;
                                     // Ease-out: at t 0.5 the move is three quarters done.
                                     double ease = 1 - (1 - t) * (1 - t);
                                     moveOffset({from.x + (target.x - from.x) * ease, from.y + (target.y - from.y) * ease});
                                     if (*step < steps) return;
                                     timer.invalidate();
                                     animation_.reset();
                                     animationMotion_.reset();
                                     // The last move lands exactly on the target in spite of
                                     // rounding.
                                     moveOffset(target);
                                     if (settling) {
                                         decelerating_ = false;
                                         tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
                                         didEndDecelerating();
                                     } else {
                                         tell([this](ScrollViewDelegate& d) {
                                             d.scrollViewDidEndScrollingAnimation(*this);
                                         });
                                     }
                                 });
}

void ScrollView::stopAnimation()
{
    if (animation_) animation_->invalidate();
    animation_.reset();
    animationMotion_.reset();
    decelerating_ = false;
}

void ScrollView::addScrollObserver(ScrollViewDelegate* observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void ScrollView::removeScrollObserver(ScrollViewDelegate* observer) { std::erase(observers_, observer); }

bool ScrollView::canScrollVertically() const
{
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height || alwaysBounceVertical_;
}

bool ScrollView::canScrollHorizontally() const
{
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().width || alwaysBounceHorizontal_;
}

View* ScrollView::dragTargetFor(Point delta)
{
    // The larger component picks the axis, and ties count as vertical. If this view cannot scroll
    // that way, the base class picks the target, so an enclosing scroller can take the drag.
    bool vertical = std::fabs(delta.y) >= std::fabs(delta.x);
    if (scrollEnabled_ && (vertical ? canScrollVertically() : canScrollHorizontally())) return this;
    return View::dragTargetFor(delta);
}

void ScrollView::dragBegan(Point screen)
{
    stopAnimation();
    dragging_ = true;
    dragStart_ = screen;
    offsetAtDragStart_ = contentOffset();
    tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
    willBeginDragging();
}

void ScrollView::dragMoved(Point screen)
{
    if (!dragging_) return;
    // Both points are read in content coordinates at the same offset, so the offset cancels
    // out and the difference is the finger's move in this view's own (possibly turned) space.
    Point a = convertFromScreen(dragStart_), b = convertFromScreen(screen);
    Point target = offsetAtDragStart_;
    if (canScrollHorizontally()) target.x -= b.x - a.x;
    if (canScrollVertically()) target.y -= b.y - a.y;
    // With bouncing on, the drag may pull past the edges, and dragEnded settles back.
    if (!bounces_) target = clamped(target);
    moveOffset(target);
}

Point ScrollView::restingOffset() const
{
    Point rest = clamped(contentOffset());
    if (paging_) {
        Rect b = bounds();
        // With bounds 320 wide, offset x 500 rounds to page 2, so 640, which is then clamped into
        // range.
        if (b.width > 0) rest.x = std::round(rest.x / b.width) * b.width;
        // Vertical pages snap only when the view cannot scroll sideways.
        if (b.height > 0 && canScrollVertically() && !canScrollHorizontally())
            rest.y = std::round(rest.y / b.height) * b.height;
        rest = clamped(rest);
    }
    return rest;
}

void ScrollView::dragEnded(Point)
{
    if (!dragging_) return;
    dragging_ = false;
    Point offset = contentOffset();
    Point rest = restingOffset();
    // Tells listeners whether a settling animation is about to follow.
    bool settle = rest.x != offset.x || rest.y != offset.y;
    tell([this, settle](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, settle); });
    didEndDragging(settle);
    // What heard the end of the drag may have changed the insets (a refresh that starts).
    rest = restingOffset();
    // A listener may already have started an animation (an animated setContentOffset), which is
    // then left to run.
    if (animation_ || (rest.x == contentOffset().x && rest.y == contentOffset().y)) return;
    animateOffset(rest, kSettleDuration, true);
}

void ScrollView::scrollByWheel(Point delta)
{
    if (paging_) {
        // Wheel events during a page turn are dropped, so a burst of them turns one page.
        if (animation_) return;
        turnPageByWheel(delta);
        return;
    }
    Point min = minimumOffset(), max = maximumOffset();
    Point offset = contentOffset();
    // The wheel never scrolls past the edges; there is no bounce to settle from.
    offset.x = std::clamp(offset.x + delta.x, min.x, std::max(min.x, max.x));
    offset.y = std::clamp(offset.y + delta.y, min.y, std::max(min.y, max.y));
    stopAnimation();
    moveOffset(offset);
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidScrollByWheel(*this); });
}

void ScrollView::turnPageByWheel(Point delta)
{
    const Rect b = bounds();
    // Only the sign counts: one page per event whatever its size.
    auto step = [](double d, double page) { return d > 0 ? page : d < 0 ? -page : 0.0; };
    Point target = restingOffset();
    // The horizontal axis wins when both can scroll.
    if (canScrollHorizontally()) target.x += step(delta.x, b.width);
    else if (canScrollVertically()) target.y += step(delta.y, b.height);
    target = clamped(target);
    if (target.x == contentOffset().x && target.y == contentOffset().y) return;
    animateOffset(target, kSettleDuration, true);
}

void ScrollView::didScroll() {}
void ScrollView::didEndDragging(bool) {}
void ScrollView::didEndDecelerating() {}
void ScrollView::willBeginDragging() {}

}  // namespace platform
