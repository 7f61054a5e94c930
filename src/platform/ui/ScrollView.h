#pragma once

#include "platform/ui/Motion.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {

class ScrollView;
class Timer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // A notch of the mouse wheel moved the content (or met its end), where it now rests.
    virtual void scrollViewDidScrollByWheel(ScrollView&) {}
};

// Content larger than the view, moved by dragging or by code. The content offset is the
// bounds' origin. A drag that ends out of range, or off a page when paging, settles back
// in kSettleDuration on the run loop clock (with did-end-decelerating); animated offsets take
// kScrollDuration and end with did-end-scrolling-animation.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kScrollDuration = 0.3;
    static constexpr double kSettleDuration = 0.3;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin(); }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets inset) { contentInset_ = inset; }
    void scrollRectToVisible(Rect rect, bool animated);
    // The offsets the content may rest at.
    Point minimumOffset() const;
    Point maximumOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool paging) { paging_ = paging; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* delegate() const { return delegate_.get(); }
    // Attached helpers (pull-down refresh, bottom loader) hear the same events as the delegate.
    void addScrollObserver(ScrollViewDelegate* observer);
    void removeScrollObserver(ScrollViewDelegate* observer);

    // Mouse wheel notches worth `delta` points: the content moves by them within its range, or,
    // when paging, turns one whole page their way, settling as a drag's end does; notches that
    // come while a turn is still moving join it.
    void scrollByWheel(Point delta);

    View* dragTargetFor(Point delta) override;
    void dragBegan(Point screen) override;
    void dragMoved(Point screen) override;
    void dragEnded(Point screen) override;

protected:
    // Hooks for subclasses, after the delegate has heard of it.
    virtual void didScroll();
    virtual void didEndDragging(bool willDecelerate);
    virtual void didEndDecelerating();
    virtual void willBeginDragging();

private:
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true, paging_ = false, bounces_ = true;
    bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false;
    bool showsHorizontal_ = true, showsVertical_ = true, scrollsToTop_ = true, delaysContentTouches_ = true;
    bool dragging_ = false, decelerating_ = false;
    Point dragStart_, offsetAtDragStart_;
    WeakRef<ScrollViewDelegate> delegate_;
    std::vector<ScrollViewDelegate*> observers_;
    std::shared_ptr<Timer> animation_;
    std::unique_ptr<Motion> animationMotion_;

    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    Point clamped(Point offset) const;
    Point restingOffset() const;
    void moveOffset(Point offset);
    void animateOffset(Point target, double duration, bool settling);
    void stopAnimation();
    void turnPageByWheel(Point delta);
    template <class F>
    void tell(F f);
};

}  // namespace platform
