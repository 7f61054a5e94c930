#pragma once

#include <vector>

#include "platform/gfx/Geometry.h"

namespace platform {

// A shape to stroke or fill: a list of figures, each started by a move and made of straight
// lines, cubic curves and circular arcs, optionally closed back to its start.
class Path {
public:
    enum class Verb { Move, Line, Curve, Arc, Close };

    struct Element {
        Verb verb = Verb::Move;
        Point point;                 // move and line: the point; curve: its end; arc: its centre
        Point control1, control2;    // curve only
        double radius = 0;           // arc only, with the angles below
        double startAngle = 0, endAngle = 0;
        bool clockwise = true;
        bool operator==(const Element&) const = default;
    };

    void moveTo(Point point);
    void moveTo(double x, double y) { moveTo(Point{x, y}); }
    void lineTo(Point point);
    void lineTo(double x, double y) { lineTo(Point{x, y}); }
    void curveTo(Point control1, Point control2, Point end);
    // A circular arc. Angles are in radians from the x axis towards the y axis, so with y growing
    // downwards a clockwise arc runs clockwise on screen. When the path has a current point, a
    // straight line joins it to the arc's start.
    void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
    void close();
    // A closed rectangle, as its own figure.
    void addRect(const Rect& rect);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
};

}  // namespace platform
