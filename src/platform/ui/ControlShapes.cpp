/*
 * Builds closed paths from arcs: a full circle, and a capsule whose end radius is half the
 * rectangle's shorter side.
 */
#include "platform/ui/ControlShapes.h"

#include <algorithm>
#include <numbers>

namespace platform {

Path circle(Point center, double radius)
{
    Path path;
    path.arc(center, radius, 0, 2 * std::numbers::pi);
    path.close();
    return path;
}

Path capsule(const Rect& rect)
{
    const double r = std::min(rect.width, rect.height) / 2;
    const double pi = std::numbers::pi;
    Path path;
    // The left end sweeps half a turn through the left side, then the right end sweeps half a turn
    // through the right side, and close joins the two.
    path.arc({rect.x + r, rect.y + r}, r, 0.5 * pi, 1.5 * pi);
    path.arc({rect.maxX() - r, rect.y + r}, r, 1.5 * pi, 2.5 * pi);
    path.close();
    return path;
}

}  // namespace platform
