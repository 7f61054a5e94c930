#pragma once

#include "platform/net/RequestOwner.h"
#include "platform/ui/Motion.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class BoardStack;
class Timer;
class View;
class Window;

enum InterfaceOrientation : unsigned {
    OrientationPortrait = 1 << 1,
    OrientationPortraitUpsideDown = 1 << 2,
    OrientationLandscapeRight = 1 << 3,
    OrientationLandscapeLeft = 1 << 4,
    OrientationAll = OrientationPortrait | OrientationPortraitUpsideDown | OrientationLandscapeRight |
                     OrientationLandscapeLeft,
};

// A plain view controller: a lazily made root view, appearance events, child controllers and
// modal presentation. Screens of the system derive from ScreenBoard, which turns these into
// the lifecycle signals; a few derive from this directly.
class ViewController : public Responder, public RequestOwner {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // The root view, made on first use (loadView, then viewDidLoad).
    View* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // The view is loaded and on a window.
    bool isVisible() const;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }

    // The stack this controller stands on, else that of the controller it is shown in.
    BoardStack* navigationController() const;
    void setStackLink(BoardStack* stack) { stack_ = stack; }

    // ---- children ----
    ViewController* parent() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    // The child whose screen is in front (the top of a stack); nullptr for others.
    virtual ViewController* visibleChild() const { return nullptr; }

    // ---- modal presentation (always over the whole window) ----
    void present(const std::shared_ptr<ViewController>& controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this controller presents, or else this controller itself.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }
    // Presented modally, itself or through an ancestor.
    bool isPresentedModally() const;
    static constexpr double kPresentDuration = 0.4;

    // ---- appearance ----
    Appearance appearance() const { return appearance_; }
    // Containers drive their children with these; each forwards to the children it shows.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();

    // ---- look and orientation ----
    // Whether the root view reaches under the bars (off: it starts below the navigation bar).
    bool extendsUnderBars() const { return extendsUnderBars_; }
    void setExtendsUnderBars(bool extends) { extendsUnderBars_ = extends; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // The status bar reads the front screen's prefersStatusBarHidden again now.
    static void setNeedsStatusBarAppearanceUpdate();
    virtual unsigned supportedOrientations() const { return OrientationAll; }
    virtual bool shouldAutorotate() const { return true; }
    virtual void didReceiveMemoryWarning() {}

    // The controller whose navigation item the bar shows for this one: itself, or, when its
    // own item is empty, the child it shows (a tab screen).
    ViewController* navigationItemOwner();

    // Destroying a controller invalidates the timers it owns (they must hold it weakly).
    void ownTimer(const std::shared_ptr<Timer>& timer);
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn);

    Responder* nextResponder() const override;

    // Called by the root view after a layout pass.
    void rootViewDidLayout();

protected:
    // Makes the root view: a plain view of the screen's size.
    virtual void loadView();
    void setView(const std::shared_ptr<View>& view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewDidLayoutSubviews() {}
    // The children that get this controller's appearance events.
    virtual std::vector<ViewController*> appearanceChildren() const;
    void willDestroy() override;
    // One transition at a time per controller: starting one finishes the one running.
    void startTransition(double duration, bool animated, std::function<void()> finish);
    void finishRunningTransition();
    // While the running transition lasts, a leaving view moves from where it stands by `by`
    // (off the screen), frame by frame; it ends there when the transition finishes.
    void moveOutDuringTransition(const std::shared_ptr<View>& leaving, Point by, double duration);

private:
    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    BoardStack* stack_ = nullptr;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    // The window's views that lay above this one's when it presented: a dismissal puts its view
    // back beneath them, so what lay over the screen before (the cast button) lies over it again.
    std::vector<std::weak_ptr<View>> aboveWhenPresenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearingAnimated_ = false;
    bool extendsUnderBars_ = true;
    std::vector<std::weak_ptr<Timer>> timers_;
    std::shared_ptr<Timer> transition_;
    std::shared_ptr<Timer> transitionFrames_;
    std::function<void()> finishTransition_;
    std::unique_ptr<Motion> transitionMotion_;

    ViewController* rootOfContainment();
    void rememberViewsAbove();
    void returnViewBelow(Window& window, View* dismissedView);
};

}  // namespace platform
