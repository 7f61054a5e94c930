/*
 * Works out how large the window draws and where its content frame lies on the usable display
 * area. scale returns the wanted scale when one is given, else tests whether both shapes fit at 2.
 * place centres the new size on the old frame, then clamps it with its borders onto the usable
 * area. follow keeps the last size asked and the last turn's frames, so turning back with no move
 * in between restores the earlier frame.
 */
#include "platform/render/WindowPlan.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool fits(Size pixels, Rect usable)
{
    // The allowance counts against the height only; the width must fit with nothing added.
    return pixels.width <= usable.width && pixels.height + WindowPlan::kDecorationAllowance <= usable.height;
}

// Onto [low, high - length], the low end winning when it does not fit.
double within(double at, double length, double low, double high) { return std::max(low, std::min(at, high - length)); }

}  // namespace

double WindowPlan::scale(double wanted, Size points, Rect usable)
{
    if (wanted > 0) return std::clamp(std::round(wanted), 1.0, 4.0);
    // Example: points 320×480 give 640×960 upright and 960×640 turned; on a usable 1440×900 the
    // upright shape needs 1000 in height, so the scale is 1.
    const Size upright{points.width * 2, points.height * 2}, turned{upright.height, upright.width};
    return fits(upright, usable) && fits(turned, usable) ? 2 : 1;
}

Rect WindowPlan::place(Rect current, Size size, Rect usable, EdgeInsets borders)
{
    const double centreX = current.x + current.width / 2, centreY = current.y + current.height / 2;
    Rect frame{std::round(centreX - size.width / 2), std::round(centreY - size.height / 2), size.width, size.height};
    frame.x = within(frame.x - borders.left, borders.left + size.width + borders.right, usable.x, usable.maxX()) +
              borders.left;
    frame.y = within(frame.y - borders.top, borders.top + size.height + borders.bottom, usable.y, usable.maxY()) +
              borders.top;
    return frame;
}

Rect WindowPlan::follow(Rect current, Size size, Rect usable, EdgeInsets borders)
{
    const bool landscape = size.width > size.height;
    const Size before = asked_.value_or(current.size());
    asked_ = size;
    if ((before.width > before.height) == landscape) {
        // Not a turn: the corner stays where it is, the size snaps back.
        return place({current.x, current.y, size.width, size.height}, size, usable, borders);
    }
    const bool unmoved = beforeTurn_ && current.x == turnedTo_.x && current.y == turnedTo_.y;
    // The frame from before the turn is reused only when the window has not moved since that turn
    // and the new size equals that frame's size.
    const Rect from = unmoved && beforeTurn_->size() == size ? *beforeTurn_ : current;
    const Rect frame = place(from, size, usable, borders);
    beforeTurn_ = current;
    turnedTo_ = frame;
    return frame;
}

}  // namespace platform
