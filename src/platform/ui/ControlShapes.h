#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"

namespace platform {

// The shapes and colours the switch, the slider and the page control draw with.
inline const Color kSwitchOffTrack = Color::rgb(229, 229, 234);
inline const Color kSwitchKnobEdge = Color::rgb(0, 0, 0, 0.15);

Path circle(Point center, double radius);
// A rectangle with fully rounded ends.
Path capsule(const Rect& rect);

}  // namespace platform
