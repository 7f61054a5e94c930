/*
 * Implements a controller that builds its root view on first use, tracks a four-state appearance
 * cycle, owns child controllers and presents or dismisses other controllers over the whole window.
 * Appearance runs in two phases: beginAppearance moves a controller to Appearing or Disappearing
 * and recurses into children whose views sit inside its own, then endAppearance settles the state
 * and recurses into children still moving. present and dismiss link controllers through presented_
 * (owning) and presenting_ (raw back pointer), then hand a finish callback to startTransition.
 * That single stored callback is run by a timer, or by the next transition when one starts first.
 */
#include "platform/ui/ViewController.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A controller's root view tells its controller when it has been laid out.
class RootView : public View {
public:
    using View::View;
    // Does no layout itself; it only tells its controller, which runs viewDidLayoutSubviews. It
    // does nothing once the view is unlinked from its controller, as after setView replaced it.
    void layoutSubviews() override
    {
        if (auto* controller = viewController()) controller->rootViewDidLayout();
    }
};
}  // namespace

const ClassInfo& ViewController::classInfo()
{
    // Built once on first call, with Responder's info as its parent.
    static const ClassInfo info("ViewController", &Responder::classInfo());
    return info;
}

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Clears every raw back pointer aimed at this controller (the view's link, each child's
    // parent_, the presented controller's presenting_) so none dangles, then stops owned timers
    // that still exist.
    if (view_) view_->setViewController(nullptr);
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
    for (auto& weak : timers_)
        if (auto timer = weak.lock()) timer->invalidate();
    if (transition_) transition_->invalidate();
}

void ViewController::willDestroy()
{
    // Unlike the destructor, this also drops the pending finish callback without running it and
    // takes a presented controller's view off the window.
    for (auto& weak : timers_)
        if (auto timer = weak.lock()) timer->invalidate();
    timers_.clear();
    finishTransition_ = nullptr;
    transitionMotion_.reset();
    if (transition_) transition_->invalidate();
    if (presented_ && presented_->isViewLoaded()) presented_->view()->removeFromSuperview();
}

View* ViewController::view()
{
    // If a loadView override sets no view, a bare RootView of screen size is installed, so the
    // result is never null; viewDidLoad runs after view_ is set, each time view_ is found empty.
    if (!view_) {
        loadView();
        if (!view_) setView(std::make_shared<RootView>(MainScreen::bounds()));
        viewDidLoad();
    }
    return view_.get();
}

void ViewController::loadView()
{
    auto root = std::make_shared<RootView>(MainScreen::bounds());
    root->setBackgroundColor(Color::white());
    setView(root);
}

void ViewController::setView(const std::shared_ptr<View>& view)
{
    // The old view is unlinked first so it no longer reports this controller as its owner.
    if (view_) view_->setViewController(nullptr);
    view_ = view;
    if (view_) view_->setViewController(this);
}

bool ViewController::isVisible() const { return view_ && view_->window() != nullptr; }

void ViewController::setTitle(std::string title)
{
    title_ = std::move(title);
    // Lets whatever shows this controller's navigation item know that the title changed.
    NavigationItem::notifyChanged();
}

BoardStack* ViewController::navigationController() const
{
    // Search order: the stack link, then the parent chain, then the controller owning the root
    // view's superview, which covers a view added into another controller's view without addChild.
    if (stack_) return stack_;
    if (parent_) return parent_->navigationController();
    if (view_ && view_->superview())
        if (auto* host = view_->superview()->owningController()) return host->navigationController();
    return nullptr;
}

// ---- children ----

void ViewController::addChild(const std::shared_ptr<ViewController>& child)
{
    // Ignores null, self and a child already added; a child held by another parent is detached
    // from it first.
    if (!child || child.get() == this || child->parent_ == this) return;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(child);
    // A child whose view already stands in a shown screen comes on screen now; later it
    // leaves with its parent.
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    // Only a child whose view already lies inside this view gets events; it begins unanimated and,
    // if this controller is still only Appearing, stays Appearing until this one's endAppearance
    // settles it.
    if (!child->view_ || !view_ || !child->view_->isDescendantOf(view_.get())) return;
    child->beginAppearance(true, false);
    if (appearance_ == Appearance::Appeared) child->endAppearance();
}

void ViewController::removeFromParent()
{
    if (!parent_) return;
    // Erasing the parent's shared_ptr may drop the last owner, so this controller is kept alive
    // until the call returns.
    auto keep = sharedFrom(this);
    auto& siblings = parent_->children_;
    std::erase_if(siblings, [this](auto& c) { return c.get() == this; });
    parent_ = nullptr;
}

std::vector<ViewController*> ViewController::appearanceChildren() const
{
    std::vector<ViewController*> shown;
    for (auto& child : children_)
        if (child->view_ && view_ && child->view_->isDescendantOf(view_.get())) shown.push_back(child.get());
    return shown;
}

ViewController* ViewController::navigationItemOwner()
{
    // Example: a tab container with no title, old tab Disappearing and new tab Appearing, returns
    // the new tab's owner; with both Disappeared it returns itself.
    if (!title_.empty() || navigationItem_.hasButtonsOrTitleView()) return this;
    // A child coming in (a tab being switched to) speaks for the bar before one on its way out.
    auto children = appearanceChildren();
    for (auto* child : children)
        if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Appeared)
            return child->navigationItemOwner();
    for (auto* child : children)
        if (child->appearance_ != Appearance::Disappeared) return child->navigationItemOwner();
    return this;
}

// ---- appearance ----

void ViewController::beginAppearance(bool appearing, bool animated)
{
    // Holds a strong reference so a callback that drops the last owner cannot destroy this
    // mid-recursion; it is empty when no shared_ptr owns the controller.
    auto keep = weak_from_this().lock();
    if (appearing) {
        // A repeated begin in the same direction is ignored, so a container and addChild both
        // calling it is harmless; reversing direction midway is allowed.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        appearance_ = Appearance::Appearing;
        // Remembered so endAppearance passes the same flag to the did-callbacks.
        appearingAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearingAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Runs after this controller's own will-callback, so parents hear before children.
    for (auto* child : appearanceChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance()
{
    auto keep = weak_from_this().lock();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearingAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearingAnimated_);
    } else {
        // Ending from a settled state does nothing and does not touch children.
        return;
    }
    // Iterates a copy so a callback that adds or removes children cannot invalidate the loop; all
    // moving children are ended, even ones whose view has since left this view.
    auto children = children_;
    for (auto& child : children)
        if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing)
            child->endAppearance();
}

// ---- modal presentation ----

ViewController* ViewController::rootOfContainment()
{
    ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root;
}

bool ViewController::isPresentedModally() const
{
    for (const ViewController* vc = this; vc; vc = vc->parent_)
        if (vc->presenting_) return true;
    return false;
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion)
{
    // Presentations stack: if A presents B, A->present(C) makes B the host, and a child of B also
    // resolves to B's chain.
    ViewController* host = rootOfContainment();
    while (host->presented_) host = host->presented_.get();
    // Rejects null, the host itself and a controller already presented elsewhere.
    if (!controller || controller.get() == host || controller->presenting_) return;
    // The host's running transition finishes first so its callback cannot undo the links set
    // below.
    host->finishRunningTransition();

    host->presented_ = controller;
    controller->presenting_ = host;
    // Falls back to the key window; with no window at all the view is still loaded and appearance
    // events still fire.
    Window* window = host->view_ ? host->view_->window() : nullptr;
    if (!window) window = Window::keyWindow();
    View* shown = controller->view();
    if (window) {
        // Taken before the new view is added on top, so dismiss can restore the host's place among
        // the window's views.
        host->rememberViewsAbove();
        shown->setFrame(window->bounds());
        shown->setAutoresizingMask(FlexibleSize);
        window->addSubview(shown->sharedView());
    }
    host->beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    setNeedsStatusBarAppearanceUpdate();

    std::weak_ptr<Responder> weakHost = host->weak_from_this();
    // Records whether a shared_ptr owned the host; if so and the host is gone by finish time, the
    // callback does nothing, otherwise it always runs.
    bool tracked = !weakHost.expired();
    auto finish = [weakHost, tracked, host, controller, completion = std::move(completion)] {
        auto keep = weakHost.lock();
        if (tracked && !keep) return;
        // The presented controller covers the window: the one below leaves it.
        if (host->presented_ == controller && host->view_) host->view_->removeFromSuperview();
        setNeedsStatusBarAppearanceUpdate();
        host->endAppearance();
        controller->endAppearance();
        if (completion) completion();
    };
    // Unanimated, finish runs at once; animated, after kPresentDuration (0.4 s) or when another
    // transition on the host starts.
    host->startTransition(kPresentDuration, animated, std::move(finish));
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { Window::followFrontStatusBar(); }

void ViewController::rememberViewsAbove()
{
    aboveWhenPresenting_.clear();
    View* window = view_ ? view_->superview() : nullptr;
    if (!window) return;
    const auto& siblings = window->subviews();
    auto own = std::find(siblings.begin(), siblings.end(), view_);
    if (own == siblings.end()) return;
    // Later subviews lie above earlier ones, so this stores the views above the root view, lowest
    // first.
    for (auto it = own + 1; it != siblings.end(); ++it) aboveWhenPresenting_.push_back(*it);
}

// Beneath the lowest view that lay above it before it presented and is still there; else just
// beneath the leaving screen, which slides off over it.
void ViewController::returnViewBelow(Window& window, View* dismissedView)
{
    // Since entries run lowest first, the first one still in the window is the lowest remaining
    // view that lay above.
    View* below = dismissedView;
    for (const auto& weak : aboveWhenPresenting_) {
        auto sibling = weak.lock();
        if (sibling && sibling->superview() == &window && sibling.get() != dismissedView) {
            below = sibling.get();
            break;
        }
    }
    aboveWhenPresenting_.clear();
    window.insertSubviewBelow(view_, below);
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    ViewController* root = rootOfContainment();
    // Example: A presented B; B->dismiss() finds root B presenting nothing, so A becomes the
    // presenter and B is dismissed; A->dismiss() dismisses B the same way.
    ViewController* presenter = root->presented_ ? root : root->presenting_;
    // Nothing to dismiss: the completion still runs, at once.
    if (!presenter) {
        if (completion) completion();
        return;
    }
    presenter->finishRunningTransition();
    auto dismissed = presenter->presented_;
    if (!dismissed) return;
    // Whatever the dismissed controller presents goes with it.
    for (auto inner = dismissed->presented_; inner; inner = inner->presented_) {
        if (inner->view_) inner->view_->removeFromSuperview();
        inner->presenting_ = nullptr;
    }
    dismissed->presented_.reset();

    View* dismissedView = dismissed->view_.get();
    // The keyboard leaves with the screen it types into, not once that has slid away.
    if (dismissedView) dismissedView->endEditing(true);
    Window* window = dismissedView ? dismissedView->window() : nullptr;
    // The presenter's view left the window when the presentation finished; it returns beneath the
    // views that lay above it.
    if (window && presenter->view_ && !presenter->view_->superview()) presenter->returnViewBelow(*window, dismissedView);
    dismissed->beginAppearance(false, animated);
    presenter->beginAppearance(true, animated);

    std::weak_ptr<Responder> weakPresenter = presenter->weak_from_this();
    bool tracked = !weakPresenter.expired();
    auto finish = [weakPresenter, tracked, presenter, dismissed, completion = std::move(completion)] {
        auto keep = weakPresenter.lock();
        if (tracked && !keep) return;
        if (dismissed->view_) dismissed->view_->removeFromSuperview();
        dismissed->endAppearance();
        presenter->endAppearance();
        // Guarded so a presentation made after this dismissal began is not dropped.
        if (presenter->presented_ == dismissed) presenter->presented_.reset();
        dismissed->presenting_ = nullptr;
        setNeedsStatusBarAppearanceUpdate();
        if (completion) completion();
    };
    presenter->startTransition(kPresentDuration, animated, std::move(finish));
    // The covering screen slides down off the window, uncovering the one it covered.
    if (window && dismissedView)
        presenter->moveOutDuringTransition(dismissedView->sharedView(), {0, window->height()}, kPresentDuration);
}

void ViewController::startTransition(double duration, bool animated, std::function<void()> finish)
{
    finishRunningTransition();
    if (!animated) {
        finish();
        return;
    }
    // The callback is stored, not run, until the timer fires or finishRunningTransition is called.
    finishTransition_ = std::move(finish);
    transitionMotion_ = std::make_unique<Motion>();
    std::weak_ptr<Responder> weak = weak_from_this();
    // The non-repeating timer captures this raw and only uses it after the weak lock shows the
    // controller still exists.
    transition_ = Timer::schedule(seconds(duration), false, nullptr, [weak, this](Timer&) {
        if (weak.lock()) finishRunningTransition();
    });
}

void ViewController::finishRunningTransition()
{
    if (!finishTransition_) return;
    // Taken out and cleared before it runs, so a callback that starts another transition sees none
    // running and cannot be run twice.
    auto finish = std::move(finishTransition_);
    finishTransition_ = nullptr;
    transitionMotion_.reset();
    if (transition_) transition_->invalidate();
    transition_.reset();
    // The slide stops wherever it is; dismiss's finish then removes that view.
    if (transitionFrames_) transitionFrames_->invalidate();
    transitionFrames_.reset();
    finish();
}

void ViewController::moveOutDuringTransition(const std::shared_ptr<View>& leaving, Point by, double duration)
{
    if (!finishTransition_ || !leaving) return;
    constexpr double kFrameSeconds = 1.0 / 60;
    // Example: 0.4 s at 60 frames per second gives 24 frames, each timer tick 0.4/24 s apart; at
    // least one frame.
    int frames = std::max(1, static_cast<int>(std::lround(duration / kFrameSeconds)));
    Rect start = leaving->frame();
    // Shared so every copy of the repeating callback counts the same frames.
    auto frame = std::make_shared<int>(0);
    std::weak_ptr<View> weak = leaving;
    transitionFrames_ = Timer::schedule(seconds(duration / frames), true, nullptr,
                                        [weak, start, by, frames, frame](Timer& timer) {
                                            auto view = weak.lock();
                                            double t = std::min(1.0, static_cast<double>(++*frame) / frames);
                                            // The timer stops on the last frame or when the view
                                            // is gone; the last frame is still applied.
                                            if (!view || *frame >= frames) timer.invalidate();
                                            if (!view) return;
                                            // Ease-out: at frame 12 of 24, t is 0.5 and ease 0.75,
                                            // so a view sliding down by height H stands 0.75H
                                            // lower.
                                            double ease = 1 - (1 - t) * (1 - t);
                                            view->setFrame({start.x + by.x * ease, start.y + by.y * ease,
                                                            start.width, start.height});
                                        });
}

// ---- timers, responders, layout ----

void ViewController::ownTimer(const std::shared_ptr<Timer>& timer)
{
    // Expired entries are pruned on each add so the list does not grow; it holds timers weakly and
    // keeps none alive.
    std::erase_if(timers_, [](auto& weak) { return weak.expired(); });
    timers_.push_back(timer);
}

std::shared_ptr<Timer> ViewController::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn)
{
    std::weak_ptr<Responder> weak = weak_from_this();
    // The callback runs only while this controller still exists.
    auto timer = Timer::schedule(seconds(interval), repeats, nullptr, [weak, fn = std::move(fn)](Timer& t) {
        if (weak.lock()) fn(t);
    });
    ownTimer(timer);
    return timer;
}

Responder* ViewController::nextResponder() const
{
    // The chain goes to the root view's superview, else to the parent controller.
    if (view_ && view_->superview()) return view_->superview();
    return parent_;
}

void ViewController::rootViewDidLayout() { viewDidLayoutSubviews(); }

}  // namespace platform
