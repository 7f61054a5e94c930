/*
 * Negates y, negates both when flipped, and with Shift moves a vertical-only scroll to x.
 */
#include "platform/render/WheelNotches.h"

namespace platform {

Point WheelNotches::of(double x, double y, bool flipped, bool shift)
{
    Point notches{x, -y};
    if (flipped) notches = {-notches.x, -notches.y};
    if (shift && notches.x == 0) notches = {notches.y, 0};
    return notches;
}

}  // namespace platform
