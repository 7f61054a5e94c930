/*
 * Maps view vectors and sizes through a per-axis scale followed by whole quarter turns, and back
 * by undoing the turns before the scale.
 */
#include "platform/gfx/Transform.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
// C++ % keeps a negative count's sign, so -1 % 4 is -1; adding 4 and reducing again gives 3.
int normalTurns(long turns) { return static_cast<int>(((turns % 4) + 4) % 4); }

Point turn(Point v, int turns)
{
    // Each step maps (x, y) to (-y, x): (1, 0) goes to (0, 1), clockwise with y down.
    for (int i = 0; i < turns; ++i) v = {-v.y, v.x};
    return v;
}
}  // namespace

Transform Transform::rotation(double radians) { return Transform{}.rotated(radians); }

Transform Transform::rotated(double radians) const
{
    // 0.8 radians is 0.51 quarter turns, which rounds to 1.
    long turns = std::lround(radians / (std::numbers::pi / 2));
    Transform t = *this;
    t.quarterTurns = normalTurns(quarterTurns + turns);
    return t;
}

Point Transform::apply(Point v) const { return turn({v.x * scaleX, v.y * scaleY}, quarterTurns); }

Point Transform::invert(Point v) const
{
    Point r = turn(v, (4 - quarterTurns) % 4);
    // A zero scale cannot be undone; that axis comes back as 0.
    return {scaleX != 0 ? r.x / scaleX : 0, scaleY != 0 ? r.y / scaleY : 0};
}

Size Transform::applyToSize(Size s) const
{
    Size scaled{s.width * std::fabs(scaleX), s.height * std::fabs(scaleY)};
    return swapsAxes() ? Size{scaled.height, scaled.width} : scaled;
}

Size Transform::invertSize(Size s) const
{
    Size unturned = swapsAxes() ? Size{s.height, s.width} : s;
    return {scaleX != 0 ? unturned.width / std::fabs(scaleX) : 0,
            scaleY != 0 ? unturned.height / std::fabs(scaleY) : 0};
}

}  // namespace platform
