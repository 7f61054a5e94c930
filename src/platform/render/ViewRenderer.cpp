#include "platform/render/ViewRenderer.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <numbers>

namespace platform {

namespace {

// Below half a step of an 8-bit channel nothing would show.
constexpr double kInvisibleAlpha = 0.5 / 255;

// From the superview's coordinates to the view's own (the bounds' coordinates, so content
// scrolled by the bounds' origin lands where it shows).
void placeInSuperview(const View& view, Painter& painter)
{
    const Point center = view.center();
    const Transform& transform = view.transform();
    const Rect bounds = view.bounds();
    painter.translate(center.x, center.y);
    if (transform.quarterTurns % 4 != 0)
        painter.rotate(transform.quarterTurns * std::numbers::pi / 2);
    if (transform.scaleX != 1 || transform.scaleY != 1)
        painter.scale(transform.scaleX, transform.scaleY);
    painter.translate(-bounds.width / 2 - bounds.x, -bounds.height / 2 - bounds.y);
}

// The rectangle with its corners rounded by the radius (kept within half the shorter side).
Path roundedRect(const Rect& rect, double radius)
{
    Path path;
    radius = std::min({radius, rect.width / 2, rect.height / 2});
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    const double pi = std::numbers::pi;
    path.arc({rect.x + radius, rect.y + radius}, radius, pi, 1.5 * pi);
    path.arc({rect.maxX() - radius, rect.y + radius}, radius, 1.5 * pi, 2 * pi);
    path.arc({rect.maxX() - radius, rect.maxY() - radius}, radius, 0, 0.5 * pi);
    path.arc({rect.x + radius, rect.maxY() - radius}, radius, 0.5 * pi, pi);
    path.close();
    return path;
}

void drawBackground(const View& view, Painter& painter)
{
    if (!view.backgroundColor().isClear())
        painter.fillPath(roundedRect(view.bounds(), view.cornerRadius()), view.backgroundColor());
}

// The border lies inside the bounds, over the subviews.
void drawBorder(const View& view, Painter& painter)
{
    const double width = view.borderWidth();
    if (width <= 0 || view.borderColor().isClear())
        return;
    const Rect b = view.bounds();
    const Rect inner{b.x + width / 2, b.y + width / 2, b.width - width, b.height - width};
    StrokeStyle style;
    style.color = view.borderColor();
    style.width = width;
    painter.strokePath(roundedRect(inner, std::max(0.0, view.cornerRadius() - width / 2)), style);
}

// What the view shows of its own (its draw()), with the origin at the top left of what shows.
void drawContent(View& view, Painter& painter)
{
    const Rect bounds = view.bounds();
    painter.save();
    painter.translate(bounds.x, bounds.y);
    view.draw(painter, Rect{0, 0, bounds.width, bounds.height});
    painter.restore();
}

}  // namespace

void drawViewTree(View& view, Painter& painter)
{
    if (view.isHidden() || view.alpha() < kInvisibleAlpha)
        return;
    const Rect bounds = view.bounds();
    painter.save();
    placeInSuperview(view, painter);
    const bool group = view.alpha() < 1;
    if (group)
        painter.beginGroup();
    painter.save();
    if (view.clipsToBounds())
        painter.clipPath(roundedRect(bounds, view.cornerRadius()));
    drawBackground(view, painter);
    drawContent(view, painter);
    for (const auto& subview : view.subviews())
        drawViewTree(*subview, painter);
    painter.restore();
    drawBorder(view, painter);
    if (group)
        painter.endGroup(view.alpha());
    painter.restore();
}

}  // namespace platform
