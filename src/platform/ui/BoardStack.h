#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class NaviBar;

// A named stack of screens under a navigation bar. Pushing and popping deliver the appearance
// events in the platform's order (the leaving screen's WILL_DISAPPEAR, the coming screen's
// WILL_APPEAR, then after the slide the DID_ events); animated moves take kPushDuration on the
// run loop clock. A screen stands on one stack at most, and at most once.
class BoardStack : public ViewController {
public:
    BoardStack(std::string name, std::shared_ptr<ViewController> first);
    ~BoardStack() override;

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kPushDuration = 0.35;
    static constexpr double kBarDuration = 0.2;
    static constexpr double kBarHeight = 44;

    const std::string& name() const { return name_; }
    // Bottom first: viewControllers()[0] is the first screen.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return entries_; }
    ViewController* topViewController() const { return entries_.empty() ? nullptr : entries_.back().get(); }
    ViewController* firstViewController() const { return entries_.empty() ? nullptr : entries_.front().get(); }
    bool contains(const ViewController* controller) const;

    // False (and nothing happens) when the screen is already on this stack.
    bool push(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped screen; none when only the first is left.
    std::shared_ptr<ViewController> pop(bool animated);
    void popTo(const ViewController* controller, bool animated);
    void popToFirst(bool animated);

    NaviBar* naviBar();
    bool isNaviBarHidden() const { return barHidden_; }
    void setNaviBarHidden(bool hidden, bool animated);

    ViewController* visibleChild() const override { return topViewController(); }
    unsigned supportedOrientations() const override;
    bool shouldAutorotate() const override;
    bool prefersStatusBarHidden() const override;

    // Places the top screen's view and the bar (the stack's view does it on layout).
    void layoutContent();
    // Where a screen's view goes: below the bar unless the screen reaches under the bars.
    Rect contentFrameFor(const ViewController& controller) const;

protected:
    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;

private:
    std::string name_;
    std::vector<std::shared_ptr<ViewController>> entries_;
    std::shared_ptr<NaviBar> bar_;
    bool barHidden_ = false;

    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);
    void showView(ViewController& controller, const View* below);
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool animated, std::vector<std::shared_ptr<ViewController>> dropped);
};

}  // namespace platform
