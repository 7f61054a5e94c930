/*
 * Attaches a footer view below a scroll view's content that watches its scrolling and starts a
 * load in two cases: a drag let go at least kThreshold points past the content's end, or the wheel
 * reaching the maximum offset. A load shows the spinner, adds kHeight to the bottom content inset
 * and runs the action. attach() is the way in, since it stores the weak list reference and
 * registers the observer. loading_ blocks a second load until stopAnimating() hides the footer and
 * takes the inset back.
 */
#include "platform/ui/LoadMoreControl.h"

#include "platform/ui/ActivityIndicator.h"

#include <algorithm>

namespace platform {

const ClassInfo& LoadMoreControl::classInfo()
{
    static const ClassInfo info("LoadMoreControl", &View::classInfo());
    return info;
}

LoadMoreControl::LoadMoreControl()
{
    spinner_ = std::make_shared<ActivityIndicator>(ActivityStyle::Gray);
    addSubview(spinner_);
    setHidden(true);
}

LoadMoreControl::~LoadMoreControl()
{
    // The list may already be gone; the weak reference then yields null and there is nothing to
    // unregister from.
    if (auto* list = list_.get()) list->removeScrollObserver(this);
}

std::shared_ptr<LoadMoreControl> LoadMoreControl::attach(ScrollView& list, std::function<void()> action)
{
    auto control = make<LoadMoreControl>();
    control->list_ = WeakRef<ScrollView>(&list);
    control->action_ = std::move(action);
    list.addSubview(control);
    list.addScrollObserver(control.get());
    control->place();
    return control;
}

void LoadMoreControl::place()
{
    ScrollView* list = list_.get();
    if (!list) return;
    double width = list->bounds().width;
    // The footer sits right under the content, and a negative content height is clamped to the
    // top.
    double top = std::max(list->contentSize().height, 0.0);
    setFrame({0, top, width, kHeight});
    spinner_->setFrame({(width - 20) / 2, (kHeight - 20) / 2, 20, 20});
}

void LoadMoreControl::scrollViewDidScroll(ScrollView& list)
{
    place();
    // Leaving the end re-arms the wheel, so its next arrival at the end loads again.
    if (list.contentOffset().y < list.maximumOffset().y) wheelReachedEnd_ = false;
}

void LoadMoreControl::scrollViewDidEndDragging(ScrollView& list, bool)
{
    if (loading_) return;
    Rect b = list.bounds();
    // Short content counts as ending at the view's height. For example, with content 300 high and
    // a view 500 high, a load starts only once b.y + 500 reaches 510, a pull of 10 points.
    double end = std::max(list.contentSize().height, b.height);
    if (b.y + b.height < end + kThreshold) return;
    load(list);
}

// The wheel stops at the end of the content, where a drag would go on past it.
void LoadMoreControl::scrollViewDidScrollByWheel(ScrollView& list)
{
    if (loading_ || wheelReachedEnd_ || list.contentOffset().y < list.maximumOffset().y) return;
    wheelReachedEnd_ = true;
    load(list);
    // The spinner comes into sight, as it does above a drag's settled end.
    if (loading_) list.setContentOffset({list.contentOffset().x, list.maximumOffset().y});
}

void LoadMoreControl::load(ScrollView& list)
{
    // Holds a strong reference for the rest of the call, since the action may drop the last other
    // owner of this control.
    auto keep = weak_from_this().lock();
    loading_ = true;
    place();
    setHidden(false);
    spinner_->startAnimating();
    EdgeInsets inset = list.contentInset();
    inset.bottom += kHeight;
    // The extra inset lets the list rest with the spinner in sight; stopAnimating subtracts the
    // same kHeight, so each load is matched by one stop.
    list.setContentInset(inset);
    if (action_) action_();
}

void LoadMoreControl::stopAnimating()
{
    ScrollView* list = list_.get();
    // Does nothing unless a load is under way, so a repeated call never shrinks the inset twice.
    if (!loading_ || !list) return;
    loading_ = false;
    spinner_->stopAnimating();
    setHidden(true);
    EdgeInsets inset = list->contentInset();
    inset.bottom -= kHeight;
    list->setContentInset(inset);
}

}  // namespace platform
