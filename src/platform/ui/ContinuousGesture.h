#pragma once

#include "platform/gfx/Geometry.h"

#include <functional>

namespace platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled };

// A recogniser that follows fingers over time (a pan, a pinch) on a view; its action runs at
// every change of state or value. UserInput drives it.
class ContinuousGesture {
public:
    enum class Kind { Pan, Pinch };

    ContinuousGesture(View& view, Kind kind, std::function<void(ContinuousGesture&)> action)
        : view_(view), kind_(kind), action_(std::move(action))
    {
    }

    View& view() const { return view_; }
    Kind kind() const { return kind_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Pan: how far the finger moved since the start (or the last reset), in screen points.
    Point translation() const { return translation_; }
    void setTranslation(Point translation) { translation_ = translation; }
    // Pinch: the spread of the fingers against the start (or the last reset).
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

    // Used by UserInput: a new state with the amounts moved since the last step.
    void step(GestureState state, Point moved, double scaled)
    {
        if (state == GestureState::Began) {
            translation_ = {};
            scale_ = 1;
        }
        translation_ = {translation_.x + moved.x, translation_.y + moved.y};
        scale_ *= scaled;
        state_ = state;
        if (action_) action_(*this);
        if (state == GestureState::Ended || state == GestureState::Cancelled) state_ = GestureState::Possible;
    }

private:
    View& view_;
    Kind kind_;
    std::function<void(ContinuousGesture&)> action_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    Point translation_;
    double scale_ = 1;
};

}  // namespace platform
