/*
 * Runs a view's step on a repeating run-loop timer while steps are wanted and the view is on
 * screen. setActive restarts the timer, a tick that finds the view hidden stops it, and viewDrawn
 * starts it again.
 */
#include "platform/ui/ViewTicker.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"

namespace platform {

ViewTicker::ViewTicker(View& view, double interval, std::function<void()> step)
    : view_(view), interval_(interval), step_(std::move(step))
{
}

ViewTicker::~ViewTicker() { stop(); }

void ViewTicker::setActive(bool active)
{
    active_ = active;
    // Stopping before any start means a second setActive(true) restarts the interval rather than
    // leaving two timers running.
    stop();
    if (active_ && view_.isShownOnScreen()) start();
}

bool ViewTicker::isTicking() const { return timer_ && timer_->isValid(); }

void ViewTicker::viewDrawn()
{
    if (active_ && !isTicking()) start();
}

void ViewTicker::start()
{
    // Holding the view only weakly lets a tick after the view's owner released it do nothing; the
    // lock keeps the view alive through the step.
    std::weak_ptr<Responder> weak = view_.weak_from_this();
    timer_ = Timer::schedule(seconds(interval_), true, nullptr, [weak, this](Timer&) {
        if (auto keep = weak.lock()) tick();
    });
}

void ViewTicker::stop()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ViewTicker::tick()
{
    if (!view_.isShownOnScreen()) {
        stop();
        return;
    }
    step_();
    view_.setNeedsDisplayInRect(view_.bounds());
}

}  // namespace platform
