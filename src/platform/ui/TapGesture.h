#pragma once

#include "platform/gfx/Geometry.h"

#include <functional>

namespace platform {

class View;

// A tap recogniser on a view: fires on a completed tap (or double tap) inside it. By default the
// touches of a recognised tap are cancelled for the views below, as the platform does.
class TapGesture {
public:
    TapGesture(View& view, std::function<void(View&)> action, int numberOfTaps, int numberOfTouches = 1)
        : view_(view), action_(std::move(action)), numberOfTaps_(numberOfTaps), numberOfTouches_(numberOfTouches)
    {
    }

    View& view() const { return view_; }
    int numberOfTaps() const { return numberOfTaps_; }
    // Fingers the tap takes: 1, or 2 for a two-finger tap.
    int numberOfTouches() const { return numberOfTouches_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // A single tap waits until a double tap can no longer come.
    void requireToFail(TapGesture* other) { mustFail_ = other; }
    TapGesture* mustFail() const { return mustFail_; }

    // Where the recognised tap was, in screen points (set before the action runs).
    Point screenLocation() const { return location_; }
    void setScreenLocation(Point location) { location_ = location; }

    void fire() { if (action_) action_(view_); }

private:
    View& view_;
    std::function<void(View&)> action_;
    int numberOfTaps_;
    int numberOfTouches_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    TapGesture* mustFail_ = nullptr;
    Point location_;
};

}  // namespace platform
