/*
 * Adds a border as plain subviews, one filled rectangle for each side asked for.
 */
#include "core/ViewBorder.h"

#include "platform/ui/View.h"

using platform::Rect;

void ViewBorder::addBoard(platform::View& view, unsigned sides, double w, platform::Color color)
{
    // Frames use the view's own coordinates: for a 100×40 view and w = 1, the right line sits at x
    // 99 and the bottom one at y 39.
    const double width = view.frame().width, height = view.frame().height;
    const std::pair<Side, Rect> lines[] = {
        {Left, Rect(0, 0, w, height)},
        {Right, Rect(width - w, 0, w, height)},
        {Top, Rect(0, 0, width, w)},
        {Bottom, Rect(0, height - w, width, w)},
    };
    for (const auto& [side, frame] : lines) {
        // Bits other than the four sides are ignored.
        if (!(sides & side)) continue;
        // A plain filled rectangle that takes no touches, like a layer.
        auto line = platform::make<platform::View>(frame);
        line->setBackgroundColor(color);
        line->setUserInteractionEnabled(false);
        view.addSubview(line);
    }
}
