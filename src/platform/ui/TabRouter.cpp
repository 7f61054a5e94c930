/*
 * Maps each tab name to an entry that holds a class name, a factory and, once made, the screen,
 * and shares one lazily made router view that holds the current screen's view. open makes the
 * screen if needed, adds it as the host's child and into the router view, and, while the host is
 * shown, begins appearance on both the outgoing and the incoming screen. The clean-up step removes
 * the old view and child and ends appearance. It runs at once, or after kSwitchDuration when
 * animated. open first calls finishSwitching, so any pending clean-up runs before a new switch
 * starts.
 */
#include "platform/ui/TabRouter.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace platform {

namespace {
class RouterView : public View {
public:
    using View::View;
    static const ClassInfo& classInfo()
    {
        static const ClassInfo info("RouterView", &View::classInfo());
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
};

// Appearing counts as shown, so a host still in its appearance transition passes appearance calls
// on to its tabs.
bool shown(const ViewController* vc)
{
    auto a = vc->appearance();
    return a == ViewController::Appearance::Appearing || a == ViewController::Appearance::Appeared;
}
}  // namespace

TabRouter& TabRouter::shared()
{
    // Allocated once and never deleted, so it is not destroyed at program exit.
    static TabRouter* router = new TabRouter();
    return *router;
}

void TabRouter::registerClass(const std::string& name, const std::string& className, Factory factory)
{
    auto it = entries_.find(name);
    // A repeat registration with the same non-empty class name only swaps the factory and keeps
    // the screen already made. An empty or different class name replaces the entry, dropping any
    // made screen.
    if (it != entries_.end() && !className.empty() && it->second.className == className) {
        it->second.factory = std::move(factory);
        return;
    }
    entries_[name] = Entry{className, std::move(factory), nullptr};
}

void TabRouter::registerInstance(const std::string& name, std::shared_ptr<ViewController> screen)
{
    // Has no factory: if screen is null, opening this name returns false.
    entries_[name] = Entry{{}, nullptr, std::move(screen)};
}

bool TabRouter::isRegistered(const std::string& name) const { return entries_.count(name) != 0; }

View* TabRouter::view() { return sharedView().get(); }

std::shared_ptr<View> TabRouter::sharedView()
{
    if (!view_) {
        // Made at the main screen's bounds with a flexible size, so it follows the host's
        // resizing.
        view_ = std::make_shared<RouterView>(MainScreen::bounds());
        view_->setAutoresizingMask(FlexibleSize);
    }
    return view_;
}

ViewController* TabRouter::screenFor(const std::string& name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.screen.get();
}

bool TabRouter::holds(const ViewController* screen) const
{
    return screen && std::any_of(entries_.begin(), entries_.end(),
                                 [&](const auto& entry) { return entry.second.screen.get() == screen; });
}

ViewController* TabRouter::host() const
{
    View* hostView = view_ ? view_->superview() : nullptr;
    return hostView ? hostView->owningController() : nullptr;
}

bool TabRouter::open(const std::string& name, bool animated)
{
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    Entry& entry = it->second;
    // The factory runs only while no screen is held. A factory that returns null makes open fail,
    // and the factory is tried again on the next open.
    if (!entry.screen && entry.factory) entry.screen = entry.factory();
    auto screen = entry.screen;
    if (!screen) return false;
    // Settles a switch still in flight before current_ is compared or replaced.
    finishSwitching();

    View* routerView = view();
    ViewController* host = routerView->owningController();
    View* screenView = screen->view();
    screenView->setFrame(routerView->bounds());
    screenView->setAutoresizingMask(FlexibleSize);
    // Reopening the current tab only puts its view back if it was taken out of the router view. It
    // makes no appearance calls and changes no parent.
    if (screen == current_) {
        if (screenView->superview() != routerView) routerView->addSubview(screenView->sharedView());
        return true;
    }
    auto previous = current_;
    current_ = screen;
    currentName_ = name;
    // Reparents only when the screen is not already the host's child. With no host, the screen's
    // view is added without a parent controller.
    if (host && screen->parent() != host) host->addChild(screen);
    routerView->addSubview(screenView->sharedView());

    bool hostShown = host && shown(host);
    if (hostShown) {
        if (previous) previous->beginAppearance(false, animated);
        screen->beginAppearance(true, animated);
    }
    NavigationItem::notifyChanged();
    // Removes the old screen's view only while it still sits in the router view. It then ends both
    // appearances if they were begun, detaches the old screen from its parent and posts the
    // navigation change again.
    auto finish = [this, previous, screen, hostShown] {
        if (previous && previous != current_ && previous->isViewLoaded() && previous->view()->superview() == view_.get())
            previous->view()->removeFromSuperview();
        if (hostShown) {
            if (previous) previous->endAppearance();
            screen->endAppearance();
        }
        if (previous && previous != current_) previous->removeFromParent();
        NavigationItem::notifyChanged();
    };
    // Without animation, or when the host is not shown, the switch is complete before open
    // returns.
    if (!animated || !hostShown) {
        finish();
        return true;
    }
    finishSwitch_ = finish;
    switchMotion_ = std::make_unique<Motion>();
    // A one-shot timer that completes the switch after kSwitchDuration seconds.
    switching_ = Timer::schedule(seconds(kSwitchDuration), false, nullptr, [this](Timer&) { finishSwitching(); });
    return true;
}

void TabRouter::finishSwitching()
{
    if (!finishSwitch_) return;
    // The callback is moved out and the member cleared before the call, so an open made from
    // inside it finds nothing pending.
    auto finish = std::move(finishSwitch_);
    finishSwitch_ = nullptr;
    switchMotion_.reset();
    if (switching_) switching_->invalidate();
    switching_.reset();
    finish();
}

void TabRouter::reset()
{
    // Drops a pending switch without running it, so neither its appearance ends nor its view
    // removal happen.
    finishSwitch_ = nullptr;
    switchMotion_.reset();
    if (switching_) switching_->invalidate();
    switching_.reset();
    if (view_) view_->removeFromSuperview();
    view_.reset();
    current_.reset();
    currentName_.clear();
    entries_.clear();
}

}  // namespace platform
