/*
 * Each builder appends one element; the helper leaves unused fields at their defaults, so paths
 * built by the same calls compare equal.
 */
#include "platform/gfx/Path.h"

namespace platform {

namespace {

Path::Element element(Path::Verb verb, Point point = {})
{
    Path::Element made;
    made.verb = verb;
    made.point = point;
    return made;
}

}  // namespace

void Path::moveTo(Point point)
{
    elements_.push_back(element(Verb::Move, point));
}

void Path::lineTo(Point point)
{
    elements_.push_back(element(Verb::Line, point));
}

void Path::curveTo(Point control1, Point control2, Point end)
{
    Element curve = element(Verb::Curve, end);
    curve.control1 = control1;
    curve.control2 = control2;
    elements_.push_back(curve);
}

void Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // The element's point is the centre; the start follows from the centre, the radius and
    // startAngle.
    Element arc = element(Verb::Arc, center);
    arc.radius = radius;
    arc.startAngle = startAngle;
    arc.endAngle = endAngle;
    arc.clockwise = clockwise;
    elements_.push_back(arc);
}

void Path::close()
{
    elements_.push_back(element(Verb::Close));
}

void Path::addRect(const Rect& rect)
{
    // Corners in order top left, top right, bottom right, bottom left; a zero-sized rectangle
    // still adds all five elements.
    moveTo(rect.x, rect.y);
    lineTo(rect.maxX(), rect.y);
    lineTo(rect.maxX(), rect.maxY());
    lineTo(rect.x, rect.maxY());
    close();
}

}  // namespace platform
