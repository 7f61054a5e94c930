/*
 * Keeps the page count and the current page in range, turns a tap into a one-page step that fires
 * value-changed, and paints the row of dots.
 */
#include "platform/ui/PageControl.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/ControlShapes.h"

#include <algorithm>

namespace platform {

const ClassInfo& PageControl::classInfo()
{
    static const ClassInfo info("PageControl", &Control::classInfo());
    return info;
}

void PageControl::setNumberOfPages(int pages)
{
    // A negative count is taken as zero, and the current page is pulled back into range; with no
    // pages it becomes 0.
    pages_ = std::max(pages, 0);
    current_ = std::clamp(current_, 0, std::max(pages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(pages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::didTapInside()
{
    // Example: 5 pages, current 4, a tap in the right half gives 5, which is out of range, so the
    // page stays and no value-changed is sent.
    int next = lastTouchLocation().x >= bounds().width / 2 ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    sendActions(ValueChanged);
}

std::string PageControl::stateText() const
{
    // One-based for reading: page 0 of 3 reads "page 1/3".
    return "page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_);
}

// A row of dots centred in the bounds, the current page's in its own colour.
void PageControl::draw(Painter& painter, Rect)
{
    const int count = numberOfPages();
    if (count <= 0 || (count == 1 && hidesForSinglePage()))
        return;
    constexpr double kDot = 7, kGap = 9;
    // Starts at the first dot's centre. Example: 3 dots in 100 points span 3 × 7 + 2 × 9 = 39, so
    // the centres fall at 34, 50 and 66.
    double x = (width() - (count * kDot + (count - 1) * kGap)) / 2 + kDot / 2;
    for (int page = 0; page < count; ++page, x += kDot + kGap)
        painter.fillPath(circle({x, height() / 2}, kDot / 2),
                         page == currentPage() ? currentPageIndicatorTintColor() : pageIndicatorTintColor());
}

}  // namespace platform
