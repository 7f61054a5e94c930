/*
 * Draws the built-in controls' own shapes onto a Painter, in view coordinates with the origin at
 * the view's top-left. Each function checks the view's dynamic type and returns false when the
 * view is not its control. Otherwise it returns true, even when it draws nothing. Shapes are built
 * as Paths by the local circle and capsule helpers, then filled or stroked. The switch and the
 * slider share the grey off-track colour and the faint knob edge.
 */
#include "platform/render/ViewContent.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/PageControl.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// The track of a switch that is off, and also the unplayed part of a slider that has no image for
// it.
const Color kSwitchOffTrack = Color::rgb(229, 229, 234);
// Translucent black, filled half a point wider than a knob beneath it, so that it shows as a thin
// edge ring.
const Color kSwitchKnobEdge = Color::rgb(0, 0, 0, 0.15);

Path circle(Point center, double radius)
{
    Path path;
    path.arc(center, radius, 0, 2 * std::numbers::pi);
    path.close();
    return path;
}

// A rectangle with fully rounded ends.
Path capsule(const Rect& rect)
{
    // The radius is half the shorter side, so a 51×31 rectangle gets ends of radius 15.5.
    const double r = std::min(rect.width, rect.height) / 2;
    const double pi = std::numbers::pi;
    Path path;
    // A left half-circle going from bottom to top, then a right half-circle going from top to
    // bottom. The straight edges are the joins between the arcs and the close.
    path.arc({rect.x + r, rect.y + r}, r, 0.5 * pi, 1.5 * pi);
    path.arc({rect.maxX() - r, rect.y + r}, r, 1.5 * pi, 2.5 * pi);
    path.close();
    return path;
}

}  // namespace

// A track, filled in the on colour while on, and a white knob at the end it is switched to.
bool drawSwitchContent(View& view, Painter& painter)
{
    auto* toggle = dynamic_cast<Switch*>(&view);
    if (!toggle)
        return false;
    const Rect track{0, 0, view.width(), view.height()};
    painter.fillPath(capsule(track), toggle->isOn() ? toggle->onTintColor() : kSwitchOffTrack);
    // The knob sits 1.5 points inside the track. On a 31-point track its radius is 14 and its edge
    // ring 14.5, centred 15.5 points in from the chosen end.
    const double radius = track.height / 2 - 1.5;
    const double x = toggle->isOn() ? track.maxX() - track.height / 2 : track.height / 2;
    painter.fillPath(circle({x, track.midY()}, radius + 0.5), kSwitchKnobEdge);
    painter.fillPath(circle({x, track.midY()}, radius), Color::white());
    return true;
}

// The track across the middle, its played part and its rest in their images (plain colours
// without them), and the thumb at the value.
bool drawSliderContent(View& view, Painter& painter)
{
    auto* slider = dynamic_cast<Slider*>(&view);
    if (!slider)
        return false;
    constexpr double kTrack = 4;
    const double thumbX = slider->thumbCenterX();
    // The 4-point track is centred vertically and split at the thumb's centre. The rest is clamped
    // to zero width if the thumb lies past the right edge.
    const double y = (view.height() - kTrack) / 2;
    const Rect played{0, y, thumbX, kTrack};
    const Rect rest{thumbX, y, std::max(0.0, view.width() - thumbX), kTrack};
    auto track = [&](const std::string& name, const Rect& rect, Color plain) {
        // The caps keep 2 points at the image's left and right ends unstretched.
        if (name.empty()) painter.fillPath(capsule(rect), plain);
        else painter.drawStretchableImage(name, {0, 2, 0, 2}, rect);
    };
    track(slider->minimumTrackImageName(), played, view.tintColor());
    track(slider->maximumTrackImageName(), rest, kSwitchOffTrack);
    const double half = Slider::kThumbSize / 2;
    const Rect thumb{thumbX - half, view.height() / 2 - half, Slider::kThumbSize, Slider::kThumbSize};
    // A thumb image fills a kThumbSize square centred on the value. Without one, the thumb is a
    // white disc with the same edge ring as a switch knob.
    if (!slider->thumbImageName().empty()) {
        painter.drawImage(slider->thumbImageName(), thumb);
    } else {
        painter.fillPath(circle({thumbX, view.height() / 2}, half + 0.5), kSwitchKnobEdge);
        painter.fillPath(circle({thumbX, view.height() / 2}, half), Color::white());
    }
    return true;
}

// A row of dots centred in the bounds, the current page's in its own colour.
bool drawPageControlContent(View& view, Painter& painter)
{
    auto* pages = dynamic_cast<PageControl*>(&view);
    if (!pages)
        return false;
    const int count = pages->numberOfPages();
    // No dots for zero or fewer pages, nor for a single page when hidesForSinglePage is set.
    if (count <= 0 || (count == 1 && pages->hidesForSinglePage()))
        return true;
    constexpr double kDot = 7, kGap = 9;
    // x starts at the first dot's centre. For example, 3 pages in 100 points make a 39-point row
    // starting at 30.5, so the centres are 34, 50 and 66.
    double x = (view.width() - (count * kDot + (count - 1) * kGap)) / 2 + kDot / 2;
    for (int page = 0; page < count; ++page, x += kDot + kGap)
        painter.fillPath(circle({x, view.height() / 2}, kDot / 2),
                         page == pages->currentPage() ? pages->currentPageIndicatorTintColor()
                                                      : pages->pageIndicatorTintColor());
    return true;
}

// Twelve spokes fading around the circle.
bool drawActivityIndicatorContent(View& view, Painter& painter)
{
    auto* spinner = dynamic_cast<ActivityIndicator*>(&view);
    if (!spinner)
        return false;
    const double radius = std::min(view.width(), view.height()) / 2;
    const Point center{view.width() / 2, view.height() / 2};
    StrokeStyle spoke;
    // Spokes run from 45% of the radius out to the radius less half their width, so the round caps
    // stay inside the bounds.
    spoke.width = std::max(1.5, radius / 5);
    spoke.cap = LineCap::Round;
    for (int i = 0; i < 12; ++i) {
        const double angle = i * std::numbers::pi / 6;
        Color color = spinner->color();
        // Spoke i lies at i×30°. Its opacity falls from the full colour at spoke 0 to 0.3125 of it
        // at spoke 11.
        color.a = static_cast<uint8_t>(color.a * (0.25 + 0.75 * (12 - i) / 12.0));
        spoke.color = color;
        Path path;
        path.moveTo(center.x + std::cos(angle) * radius * 0.45, center.y + std::sin(angle) * radius * 0.45);
        path.lineTo(center.x + std::cos(angle) * (radius - spoke.width / 2),
                    center.y + std::sin(angle) * (radius - spoke.width / 2));
        painter.strokePath(path, spoke);
    }
    return true;
}

// The outline in the tint colour and the lines between segments; the segments' titles (and the
// chosen one's fill) are its labels.
bool drawSegmentedControlContent(View& view, Painter& painter)
{
    auto* segments = dynamic_cast<SegmentedControl*>(&view);
    if (!segments)
        return false;
    const size_t count = segments->numberOfSegments();
    if (count == 0)
        return true;
    const Color tint = view.tintColor();
    constexpr double kRadius = 4;
    Path outline;
    // The box is inset half a point so that the 1-point stroke stays within the bounds. Its
    // corners are drawn clockwise from the top-left.
    const Rect box{0.5, 0.5, view.width() - 1, view.height() - 1};
    const double pi = std::numbers::pi;
    outline.arc({box.x + kRadius, box.y + kRadius}, kRadius, pi, 1.5 * pi);
    outline.arc({box.maxX() - kRadius, box.y + kRadius}, kRadius, 1.5 * pi, 2 * pi);
    outline.arc({box.maxX() - kRadius, box.maxY() - kRadius}, kRadius, 0, 0.5 * pi);
    outline.arc({box.x + kRadius, box.maxY() - kRadius}, kRadius, 0.5 * pi, pi);
    outline.close();
    painter.strokePath(outline, StrokeStyle{tint, 1});
    // Segments are equal in width, with a 1-point line centred on each boundary. For example, 3
    // segments over 300 points give lines at 99.5 and 199.5.
    const double width = view.width() / static_cast<double>(count);
    for (size_t i = 1; i < count; ++i)
        painter.fillRect({width * static_cast<double>(i) - 0.5, 0, 1, view.height()}, tint);
    return true;
}

// Hairlines above and below the chosen row in the middle; the rows are its labels.
bool drawPickerViewContent(View& view, Painter& painter)
{
    if (!dynamic_cast<PickerView*>(&view))
        return false;
    const Color line = Color::rgb(200, 199, 204);
    // top is the upper edge of the chosen row, centred vertically. Half-point lines sit just above
    // it and just below its bottom edge.
    const double top = view.height() / 2 - PickerView::kRowHeight / 2;
    painter.fillRect({0, top - 0.5, view.width(), 0.5}, line);
    painter.fillRect({0, top + PickerView::kRowHeight, view.width(), 0.5}, line);
    return true;
}

}  // namespace platform
