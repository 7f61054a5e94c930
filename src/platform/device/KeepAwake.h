#pragma once

#include <functional>

namespace platform {

// The application's one keep-awake switch (the phone's idle-timer switch): while it is on the
// screen does not dim or lock. The desktop window follows it by keeping the screensaver off.
class KeepAwake {
public:
    static KeepAwake& shared();

    bool isOn() const { return on_; }
    void setOn(bool on);
    // Told of every change (the window); empty: none.
    void setFollower(std::function<void(bool)> follower);

private:
    KeepAwake() = default;
    bool on_ = false;
    std::function<void(bool)> follower_;
};

}  // namespace platform
