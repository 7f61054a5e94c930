#pragma once

namespace platform {

// Media time that runs with the loop's clock from a set point: where the pictures have ended
// and the sound goes on, the position is read from it.
class MediaClock {
public:
    void set(double position, double now)
    {
        position_ = position;
        setAt_ = now;
        running_ = true;
    }
    void stop() { running_ = false; }
    bool running() const { return running_; }
    double at(double now) const { return position_ + (now - setAt_); }

private:
    double position_ = 0;
    double setAt_ = 0;
    bool running_ = false;
};

}  // namespace platform
