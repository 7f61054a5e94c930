#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {

// The transforms views use: a scale per axis, then a rotation by whole quarter turns
// (clockwise on screen, as a positive angle turns in y-down coordinates).
struct Transform {
    double scaleX = 1, scaleY = 1;
    int quarterTurns = 0;   // 0..3

    static Transform identity() { return {}; }
    static Transform scale(double sx, double sy) { return {sx, sy, 0}; }
    // Rounded to the nearest quarter turn (the screens turn by π/2 only).
    static Transform rotation(double radians);
    Transform rotated(double radians) const;
    Transform scaled(double sx, double sy) const { return {scaleX * sx, scaleY * sy, quarterTurns}; }

    bool isIdentity() const { return scaleX == 1 && scaleY == 1 && quarterTurns == 0; }
    bool swapsAxes() const { return quarterTurns % 2 != 0; }
    // A vector from the view's centre, in its own coordinates, to its superview's, and back.
    Point apply(Point v) const;
    Point invert(Point v) const;
    // The size on screen of a bounds size, and back.
    Size applyToSize(Size s) const;
    Size invertSize(Size s) const;
    bool operator==(const Transform&) const = default;
};

}  // namespace platform
