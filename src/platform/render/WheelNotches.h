#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {

// The notches a wheel event stands for, as UserInput::wheel takes them (positive: towards the
// content's end, as a finger moving up or left). The display library counts a turn away from the
// user as positive y and a push to the right as positive x; a flipped wheel counts both the other
// way. With Shift a plain wheel scrolls sideways, as desktop strips expect.
struct WheelNotches {
    static Point of(double x, double y, bool flipped, bool shift);
};

}  // namespace platform
