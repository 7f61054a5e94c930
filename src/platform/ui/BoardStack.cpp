/*
 * Manages a navigation stack of screens. entries_ holds them bottom to top, each adopted as a
 * child and linked back to this stack. push, pop and popTo change entries_ first. Then transition
 * puts the new top below the bar, or below the leaving screen when going back, and runs the
 * appearance calls and a timed transition. Dropped screens are released once it finishes. The
 * container view's layoutSubviews calls layoutContent, which places the bar under the status bar
 * and sizes the top screen. Before the view loads, only entries change, and dropped screens are
 * released at once.
 */
#include "platform/ui/BoardStack.h"

#include "platform/ui/Animation.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

namespace {
// The stack's own view places the top screen and the bar whenever it is laid out.
class StackView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("StackView", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
    void layoutSubviews() override
    {
        // The container's controller is this stack, since loadView installs it with setView.
        if (auto* stack = dynamic_cast<BoardStack*>(viewController())) stack->layoutContent();
    }
};
}  // namespace

const ClassInfo& BoardStack::classInfo()
{
    static const ClassInfo info("BoardStack", &ViewController::classInfo());
    return info;
}

BoardStack::BoardStack(std::string name, std::shared_ptr<ViewController> first) : name_(std::move(name))
{
    // A null first screen leaves the stack empty.
    if (first) {
        entries_.push_back(first);
        adopt(first);
    }
}

BoardStack::~BoardStack()
{
    // The back links from the bar and the screens are cleared so none point at this stack after it
    // is gone.
    if (bar_) bar_->forgetStack();
    for (auto& entry : entries_) entry->setStackLink(nullptr);
}

bool BoardStack::contains(const ViewController* controller) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.get() == controller; });
}

void BoardStack::adopt(const std::shared_ptr<ViewController>& controller)
{
    // A screen stands on one stack: taking it here takes it off any other.
    if (auto* other = controller->navigationController(); other && other != this && controller->parent() == other) {
        std::erase_if(other->entries_, [&](auto& e) { return e == controller; });
        if (other->isViewLoaded() && controller->isViewLoaded()) controller->view()->removeFromSuperview();
    }
    controller->setStackLink(this);
    addChild(controller);
}

void BoardStack::release(const std::shared_ptr<ViewController>& controller)
{
    // The view is removed only if it sits in this stack's container.
    if (controller->isViewLoaded() && controller->view()->superview() == view()) controller->view()->removeFromSuperview();
    if (controller->parent() == this) {
        controller->setStackLink(nullptr);
        controller->removeFromParent();
    }
}

void BoardStack::loadView()
{
    auto container = std::make_shared<StackView>(MainScreen::bounds());
    container->setBackgroundColor(Color::white());
    setView(container);
    bar_ = std::make_shared<NaviBar>(this);
    container->addSubview(bar_);
    // A first screen may push the next one while its views are made; whichever is on top
    // once that is done is the one shown (the push has already placed a pushed one).
    if (auto* top = topViewController()) top->view();
    // If the first screen pushed another while loading, the push has already placed it, and this
    // call is skipped.
    if (auto* top = topViewController(); top && top->view()->superview() != container.get()) showView(*top, bar_.get());
    layoutContent();
}

NaviBar* BoardStack::naviBar()
{
    // Loading the view creates bar_, so the result is non-null from then on.
    view();
    return bar_.get();
}

Rect BoardStack::contentFrameFor(const ViewController& controller) const
{
    // Before loading, the main screen's bounds stand in for the container.
    Rect b = isViewLoaded() ? const_cast<BoardStack*>(this)->view()->bounds() : MainScreen::bounds();
    double top = 0;
    // Screens that extend under the bars, and all screens while the bar is hidden, start at y = 0;
    // the rest start below the status bar and the navigation bar.
    if (!barHidden_ && !controller.extendsUnderBars()) top = StatusBar::frame().height + kBarHeight;
    return {0, top, b.width, std::max(0.0, b.height - top)};
}

void BoardStack::showView(ViewController& controller, const View* below)
{
    View* v = controller.view();
    v->setFrame(contentFrameFor(controller));
    // Autoresizing is off because layoutContent sets the frame itself.
    v->setAutoresizingMask(AutoresizingNone);
    if (below)
        view()->insertSubviewBelow(v->sharedView(), below);
    else
        view()->addSubview(v->sharedView());
}

void BoardStack::layoutContent()
{
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    bar_->setFrame({0, StatusBar::frame().height, b.width, kBarHeight});
    bar_->setHidden(barHidden_);
    // The bar is brought to the front so that screens added later stay beneath it.
    view()->bringSubviewToFront(bar_.get());
    // Only the top screen is resized, and only when its view is in the container.
    if (auto* top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view())
        top->view()->setFrame(contentFrameFor(*top));
    bar_->refresh();
}

std::vector<ViewController*> BoardStack::appearanceChildren() const
{
    // Only the top screen receives appearance calls.
    if (auto* top = topViewController()) return {top};
    return {};
}

bool BoardStack::push(const std::shared_ptr<ViewController>& controller, bool animated)
{
    // Null, already stacked, or the stack itself are refused with false.
    if (!controller || contains(controller.get()) || controller.get() == this) return false;
    finishRunningTransition();
    auto from = entries_.empty() ? nullptr : entries_.back();
    adopt(controller);
    entries_.push_back(controller);
    transition(from, controller, animated, {});
    return true;
}

std::shared_ptr<ViewController> BoardStack::pop(bool animated)
{
    // The bottom screen is never popped; null means nothing was removed.
    if (entries_.size() <= 1) return nullptr;
    finishRunningTransition();
    auto from = entries_.back();
    entries_.pop_back();
    // The popped screen is passed as dropped, so it is released only after the transition.
    transition(from, entries_.back(), animated, {from});
    return from;
}

void BoardStack::popTo(const ViewController* controller, bool animated)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.get() == controller; });
    // An unknown screen, or the one already on top, leaves the stack unchanged.
    if (it == entries_.end() || it + 1 == entries_.end()) return;
    finishRunningTransition();
    auto from = entries_.back();
    // For entries A B C D and popTo B, dropped is C and D, from is D and the new top is B.
    std::vector<std::shared_ptr<ViewController>> dropped(it + 1, entries_.end());
    entries_.erase(it + 1, entries_.end());
    transition(from, entries_.back(), animated, std::move(dropped));
}

void BoardStack::popToFirst(bool animated)
{
    if (!entries_.empty()) popTo(entries_.front().get(), animated);
}

// Swaps the top screen from `from` to `to`; `dropped` leave the stack when it is done.
void BoardStack::transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            bool animated, std::vector<std::shared_ptr<ViewController>> dropped)
{
    // Without a view, nothing animates; the dropped screens are simply released.
    if (!isViewLoaded()) {
        for (auto& d : dropped) release(d);
        return;
    }
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // A screen coming back lies under the one leaving; a new one slides in over it.
    bool back = !dropped.empty() && from && from->isViewLoaded() && from->view()->superview() == view();
    showView(*to, back ? from->view() : bar_.get());
    // Off screen, the swap is instant and no appearance calls are made.
    if (!onScreen) {
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == view())
            from->view()->removeFromSuperview();
        for (auto& d : dropped) release(d);
        layoutContent();
        setNeedsStatusBarAppearanceUpdate();
        return;
    }
    if (from) from->beginAppearance(false, animated);
    to->beginAppearance(true, animated);
    layoutContent();
    setNeedsStatusBarAppearanceUpdate();
    std::weak_ptr<Responder> weak = weak_from_this();
    // The weak reference makes the finish do nothing once the stack is gone.
    auto finish = [weak, this, from, to, dropped = std::move(dropped)] {
        if (!weak.lock()) return;
        // The leaving view is kept if that screen is on top again by the time the finish runs.
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == view() && topViewController() != from.get())
            from->view()->removeFromSuperview();
        if (from) from->endAppearance();
        to->endAppearance();
        for (auto& d : dropped) release(d);
    };
    startTransition(kPushDuration, animated, std::move(finish));
    // Going back, the leaving screen slides off to the right over the returning one.
    if (back) moveOutDuringTransition(from->view()->sharedView(), {view()->width(), 0}, kPushDuration);
}

void BoardStack::setNaviBarHidden(bool hidden, bool animated)
{
    // An unchanged value does nothing, not even a layout.
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    if (!isViewLoaded()) return;
    // Animation::run applies the layout at once; only its timing follows the bar duration.
    if (animated)
        Animation::run(kBarDuration, [this] { layoutContent(); });
    else
        layoutContent();
}

unsigned BoardStack::supportedOrientations() const
{
    auto* top = topViewController();
    // With no screens, every orientation is allowed, autorotation is on and the status bar is not
    // hidden.
    return top ? top->supportedOrientations() : OrientationAll;
}

bool BoardStack::shouldAutorotate() const
{
    auto* top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

bool BoardStack::prefersStatusBarHidden() const
{
    auto* top = topViewController();
    return top && top->prefersStatusBarHidden();
}

}  // namespace platform
