/*
 * A strip that sits just above a scroll view's content and watches its scrolling as an observer.
 * While the user drags, the strip switches between kPullText and kReleaseText depending on how far
 * the list is pulled past its top inset. Letting go past kThreshold widens the list's top inset by
 * kHeight so the strip stays visible, shows kLoadingText with a spinner, and runs the action.
 * stopAnimating gives the inset back and scrolls the strip away. attach registers the control with
 * the list and the destructor unregisters it.
 */
#include "platform/ui/PullRefreshControl.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace platform {

const ClassInfo& PullRefreshControl::classInfo()
{
    static const ClassInfo info("PullRefreshControl", &View::classInfo());
    return info;
}

PullRefreshControl::PullRefreshControl()
{
    label_ = std::make_shared<Label>();
    label_->setFont(Font::system(13));
    label_->setTextColor(Color::rgb(130, 130, 130));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setText(kPullText);
    spinner_ = std::make_shared<ActivityIndicator>(ActivityStyle::Gray);
    addSubview(label_);
    addSubview(spinner_);
}

PullRefreshControl::~PullRefreshControl()
{
    // The list is held weakly; if it is already gone there is no observer entry left to remove.
    if (auto* list = list_.get()) list->removeScrollObserver(this);
}

std::shared_ptr<PullRefreshControl> PullRefreshControl::attach(ScrollView& list, std::function<void()> action)
{
    // make<T> is needed so weak_from_this works later in beginRefreshing.
    auto control = make<PullRefreshControl>();
    control->list_ = WeakRef<ScrollView>(&list);
    control->action_ = std::move(action);
    double width = list.bounds().width;
    // A negative y puts the strip above the content origin. For a width of 320 the frame is {0,
    // -60, 320, 60}, and the spinner lands at x 80, y 20.
    control->setFrame({0, -kHeight, width, kHeight});
    control->setAutoresizingMask(FlexibleWidth);
    control->label_->setFrame({0, 0, width, kHeight});
    control->spinner_->setFrame({width / 2 - 80, (kHeight - 20) / 2, 20, 20});
    list.addSubview(control);
    // The list keeps only this plain pointer, so it stays valid only until the destructor removes
    // it.
    list.addScrollObserver(control.get());
    return control;
}

std::string PullRefreshControl::statusText() const { return label_->text(); }

void PullRefreshControl::setState(State state)
{
    state_ = state;
    label_->setText(state == State::Normal ? kPullText : state == State::Pulling ? kReleaseText : kLoadingText);
    if (state == State::Loading)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
}

void PullRefreshControl::scrollViewDidScroll(ScrollView& list)
{
    // Once loading, the state holds until stopAnimating. Scrolls without a finger (settling,
    // programmatic moves) leave it alone.
    if (state_ == State::Loading || !list.isDragging()) return;
    // The pull is measured from the inset. With a top inset of 0, an offset y of -70 gives 70,
    // which is past 65, so Pulling; -50 gives Normal.
    double pulled = -(list.contentOffset().y + list.contentInset().top);
    setState(pulled > kThreshold ? State::Pulling : State::Normal);
}

void PullRefreshControl::scrollViewDidEndDragging(ScrollView&, bool)
{
    // ScrollView::dragEnded calls this before it recomputes the resting offset, so the widened
    // inset keeps the strip open.
    if (state_ == State::Pulling) beginRefreshing();
}

void PullRefreshControl::beginRefreshing()
{
    ScrollView* list = list_.get();
    if (state_ == State::Loading || !list) return;
    // Keeps this control alive until the method returns, even if the action drops every other
    // owner.
    auto keep = weak_from_this().lock();
    setState(State::Loading);
    EdgeInsets inset = list->contentInset();
    inset.top += kHeight;
    list->setContentInset(inset);
    if (action_) action_();
}

void PullRefreshControl::stopAnimating()
{
    ScrollView* list = list_.get();
    // The inset is only given back if beginRefreshing added it. From Normal or Pulling, only the
    // text resets.
    bool wasLoading = state_ == State::Loading;
    setState(State::Normal);
    if (!wasLoading || !list) return;
    EdgeInsets inset = list->contentInset();
    inset.top -= kHeight;
    list->setContentInset(inset);
    Point offset = list->contentOffset();
    // If the strip is still showing above the new minimum offset, it is scrolled away. For
    // example, with the inset back to 0, an offset of -60 animates to 0.
    if (offset.y < list->minimumOffset().y) list->setContentOffset({offset.x, list->minimumOffset().y}, true);
}

}  // namespace platform
