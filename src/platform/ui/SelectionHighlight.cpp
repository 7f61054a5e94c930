/*
 * Paints a text selection as filled rectangles. cover takes them in the superview's coordinates,
 * sets the view's frame to their bounding box and stores them shifted into its own coordinates for
 * draw; an empty list hides the view. linesBetween builds those rectangles from two
 * insertion-point rects. The view is not opaque, takes no touches and starts hidden.
 */
#include "platform/ui/SelectionHighlight.h"

#include "platform/gfx/Painter.h"

#include <algorithm>

namespace platform {

const ClassInfo& SelectionHighlight::classInfo()
{
    static const ClassInfo info("SelectionHighlight", &View::classInfo());
    return info;
}

SelectionHighlight::SelectionHighlight()
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

void SelectionHighlight::cover(const std::vector<Rect>& lines)
{
    if (lines.empty()) {
        if (!isHidden()) setHidden(true);
        lines_.clear();
        return;
    }
    double left = lines[0].x, top = lines[0].y, right = lines[0].maxX(), bottom = lines[0].maxY();
    for (const Rect& line : lines) {
        left = std::min(left, line.x);
        top = std::min(top, line.y);
        right = std::max(right, line.maxX());
        bottom = std::max(bottom, line.maxY());
    }
    std::vector<Rect> own;
    // Example: {10,20,50,16} and {0,36,80,16} give frame {0,20,80,32} and own rects {10,0,50,16}
    // and {0,16,80,16}.
    for (const Rect& line : lines) own.push_back({line.x - left, line.y - top, line.width, line.height});
    const Rect frame{left, top, right - left, bottom - top};
    // Skips the frame change and repaint when nothing differs and the view is already shown.
    if (own == lines_ && frame == this->frame() && !isHidden()) return;
    lines_ = std::move(own);
    setFrame(frame);
    setHidden(false);
    setNeedsDisplay();
}

std::vector<Rect> SelectionHighlight::linesBetween(Rect from, Rect to, double width)
{
    if (from.y == to.y) {
        // A reversed or empty range on one line gives no rectangles.
        if (to.x <= from.x) return {};
        return {{from.x, from.y, to.x - from.x, from.height}};
    }
    // The first line from the start to its end, the lines between whole, the last to the end.
    std::vector<Rect> lines{{from.x, from.y, std::max(0.0, width - from.x), from.height}};
    // The middle band exists only when lines lie between the first and the last.
    if (to.y > from.maxY()) lines.push_back({0, from.maxY(), width, to.y - from.maxY()});
    if (to.x > 0) lines.push_back({0, to.y, to.x, to.height});
    // Drops empty pieces, such as a first line starting at or past width. Example: from
    // {40,0,0,16}, to {30,32,0,16}, width 200 gives {40,0,160,16}, {0,16,200,16} and {0,32,30,16}.
    std::erase_if(lines, [](const Rect& r) { return r.isEmpty(); });
    return lines;
}

void SelectionHighlight::draw(Painter& painter, Rect)
{
    for (const Rect& line : lines_) painter.fillRect(line, kColor);
}

}  // namespace platform
