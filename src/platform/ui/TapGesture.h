#pragma once

#include <functional>

namespace platform {

class View;

// A tap recogniser on a view: fires on a completed tap (or double tap) inside it. By default the
// touches of a recognised tap are cancelled for the views below, as the platform does.
class TapGesture {
public:
    TapGesture(View& view, std::function<void(View&)> action, int numberOfTaps)
        : view_(view), action_(std::move(action)), numberOfTaps_(numberOfTaps)
    {
    }

    View& view() const { return view_; }
    int numberOfTaps() const { return numberOfTaps_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // A single tap waits until a double tap can no longer come.
    void requireToFail(TapGesture* other) { mustFail_ = other; }
    TapGesture* mustFail() const { return mustFail_; }

    void fire() { if (action_) action_(view_); }

private:
    View& view_;
    std::function<void(View&)> action_;
    int numberOfTaps_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    TapGesture* mustFail_ = nullptr;
};

}  // namespace platform
