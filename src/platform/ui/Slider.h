#pragma once

#include "platform/ui/Control.h"

#include <string>

namespace platform {

// A horizontal slider: a track (the part up to the thumb in one image, the rest in another)
// and a thumb that follows the finger. A continuous slider sends value-changed on every move;
// one that is not sends it once, when the finger lifts after a change.
class Slider : public Control {
public:
    Slider();
    explicit Slider(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kThumbSize = 22;

    float value() const { return value_; }
    // Clamped to the range; sends nothing.
    void setValue(float value);
    float minimumValue() const { return minimum_; }
    float maximumValue() const { return maximum_; }
    void setRange(float minimum, float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    void setMinimumTrackImageNamed(std::string name) { minimumTrack_ = std::move(name); }
    void setMaximumTrackImageNamed(std::string name) { maximumTrack_ = std::move(name); }
    void setThumbImageNamed(std::string name) { thumb_ = std::move(name); }
    const std::string& minimumTrackImageName() const { return minimumTrack_; }
    const std::string& maximumTrackImageName() const { return maximumTrack_; }
    const std::string& thumbImageName() const { return thumb_; }

    // Where the thumb's centre is for the current value, in the slider's coordinates.
    double thumbCenterX() const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

private:
    void follow(const Touch& touch);

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    bool changed_ = false;
    std::string minimumTrack_, maximumTrack_, thumb_;
};

}  // namespace platform
