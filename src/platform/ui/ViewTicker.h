#pragma once

#include <functional>
#include <memory>

namespace platform {

class Timer;
class View;

// A repeating change of a view's look (a caret's blink, a spinner's turn) on the run loop's
// timer, costing nothing while the view does not show: a step that finds the view off the
// screen stops the timer, and the view's next draw (viewDrawn) starts it again. Each step
// redraws only the view's own rectangle.
class ViewTicker {
public:
    ViewTicker(View& view, double interval, std::function<void()> step);
    ~ViewTicker();
    ViewTicker(const ViewTicker&) = delete;
    ViewTicker& operator=(const ViewTicker&) = delete;

    // Steps wanted or not; turning them on (again) starts the interval from now.
    void setActive(bool active);
    // The time between steps, from the next time they are turned on.
    void setInterval(double interval) { interval_ = interval; }
    bool isActive() const { return active_; }
    // Whether a timer is running.
    bool isTicking() const;
    // Called from the view's draw(): a wanted step stopped while the view was hidden resumes.
    void viewDrawn();

private:
    View& view_;
    double interval_;
    std::function<void()> step_;
    bool active_ = false;
    std::shared_ptr<Timer> timer_;

    void start();
    void stop();
    void tick();
};

}  // namespace platform
