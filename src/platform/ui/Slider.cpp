/*
 * Holds a value clamped to a range and maps it to and from the thumb's centre along the track,
 * which is the width less one thumb. Every touch goes through follow, which moves the value under
 * the finger and records in changed_ whether the value moved during this touch. A continuous
 * slider sends value-changed from follow on each change. One that is not continuous sends it once,
 * at touch end or cancel, and only if changed_ is set.
 */
#include "platform/ui/Slider.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/ControlShapes.h"

#include <algorithm>
#include <cstdio>

namespace platform {

const ClassInfo& Slider::classInfo()
{
    static const ClassInfo info("Slider", &Control::classInfo());
    return info;
}

Slider::Slider() : Control(Rect{0, 0, 100, 31}) {}

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(float value)
{
    // std::max guards an inverted range: with minimum 5 and maximum 2 the upper bound becomes 5,
    // so the value is pinned to the minimum and std::clamp never gets a low bound above its high
    // bound.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    setNeedsDisplay();
}

void Slider::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    // Re-clamps the current value into the new range and redraws.
    setValue(value_);
}

double Slider::thumbCenterX() const
{
    const double span = maximum_ - minimum_;
    // An empty or inverted range puts the thumb at the left end. Example: range 0 to 1, value 0.5
    // and width 100 give 11 + 0.5 × 78 = 50.
    const double fraction = span > 0 ? (value_ - minimum_) / span : 0;
    return kThumbSize / 2 + fraction * std::max(0.0, width() - kThumbSize);
}

void Slider::follow(const Touch& touch)
{
    const double track = std::max(1.0, width() - kThumbSize);
    // Inverse of thumbCenterX: a touch at x 50 on a 100-wide slider gives (50 − 11) / 78 = 0.5.
    // The track is at least 1, so a slider narrower than its thumb never divides by zero.
    const double fraction = std::clamp((touch.locationIn(this).x - kThumbSize / 2) / track, 0.0, 1.0);
    const float before = value_;
    setValue(static_cast<float>(minimum_ + fraction * (maximum_ - minimum_)));
    // Equal after clamping means nothing moved, so nothing is recorded or sent.
    if (value_ == before) return;
    changed_ = true;
    if (continuous_) sendActions(ValueChanged);
}

void Slider::touchesBegan(const Touch& touch)
{
    Control::touchesBegan(touch);
    if (!isEnabled()) return;
    // Each touch starts with no change recorded.
    changed_ = false;
    follow(touch);
}

void Slider::touchesMoved(const Touch& touch)
{
    Control::touchesMoved(touch);
    // The thumb keeps following the finger outside the track.
    if (isEnabled()) follow(touch);
}

void Slider::touchesEnded(const Touch& touch)
{
    if (isEnabled()) follow(touch);
    // Read and cleared before the base call. keep holds the slider alive through the base handling
    // and the value-changed action.
    const bool report = changed_ && !continuous_;
    changed_ = false;
    auto keep = weak_from_this().lock();
    Control::touchesEnded(touch);
    if (report) sendActions(ValueChanged);
}

void Slider::touchesCancelled(const Touch& touch)
{
    // A cancelled touch still reports a change that was made before the cancel.
    const bool report = changed_ && !continuous_;
    changed_ = false;
    auto keep = weak_from_this().lock();
    Control::touchesCancelled(touch);
    if (report) sendActions(ValueChanged);
}

std::string Slider::stateText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "value %.3f", static_cast<double>(value_));
    std::string state = Control::stateText();
    // Appended after the base state text, or used alone when that is empty, for example "value
    // 0.500".
    return state.empty() ? text : state + " " + text;
}

// The track across the middle, its played part and its rest in their images (plain colours
// without them), and the thumb at the value.
void Slider::draw(Painter& painter, Rect)
{
    constexpr double kTrack = 4;
    const double thumbX = thumbCenterX();
    // A 4-point track centred vertically. The played part runs from x 0 to the thumb's centre, and
    // the rest runs from there to the right edge.
    const double y = (height() - kTrack) / 2;
    const Rect played{0, y, thumbX, kTrack};
    const Rect rest{thumbX, y, std::max(0.0, width() - thumbX), kTrack};
    auto track = [&](const std::string& name, const Rect& rect, Color plain) {
        // Without an image name the track part is a capsule in the plain colour; with one, the
        // named image is stretched over the rect with the insets {0, 2, 0, 2}.
        if (name.empty()) painter.fillPath(capsule(rect), plain);
        else painter.drawStretchableImage(name, {0, 2, 0, 2}, rect);
    };
    track(minimumTrackImageName(), played, tintColor());
    track(maximumTrackImageName(), rest, kSwitchOffTrack);
    const double half = kThumbSize / 2;
    const Rect thumb{thumbX - half, height() / 2 - half, kThumbSize, kThumbSize};
    if (!thumbImageName().empty()) {
        painter.drawImage(thumbImageName(), thumb);
    } else {
        // The edge colour is a circle half a point larger under the white one, leaving a thin
        // outline.
        painter.fillPath(circle({thumbX, height() / 2}, half + 0.5), kSwitchKnobEdge);
        painter.fillPath(circle({thumbX, height() / 2}, half), Color::white());
    }
}

}  // namespace platform
