/*
 * Places the page bar along the bottom of the given frame. It maps where a touch ends to a 1-based
 * page and hands that page to a delegate held by weak reference.
 */
#include "inclass/DocumentPageBar.h"

#include "inclass/DocumentPageBarDelegate.h"

#include <algorithm>
#include <cmath>

using namespace platform;

// Only the frame's x, width and bottom count; its height is replaced by kHeight.
DocumentPageBar::DocumentPageBar(Rect frame, int pageCount, DocumentPageBarDelegate* delegate)
    : View(Rect{frame.x, frame.maxY() - kHeight, frame.width, kHeight}), pageCount_(pageCount), delegate_(delegate)
{
    // The flexible top margin keeps the bar on the bottom edge when its superview changes size.
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    setBackgroundColor(Color::rgb(240, 240, 240, 0.9));
}

const ClassInfo& DocumentPageBar::classInfo()
{
    static const ClassInfo info("DocumentPageBar", &View::classInfo());
    return info;
}

int DocumentPageBar::pageAt(double x) const
{
    // With no pages or no width there is nothing to divide by, so page 1 is returned.
    if (pageCount_ < 1 || width() <= 0) return 1;
    // A width of 300 with 10 pages and x = 45 gives floor(1.5) + 1 = 2. An x of 300 gives 11,
    // which is clamped to 10.
    int page = static_cast<int>(std::floor(x / width() * pageCount_)) + 1;
    return std::clamp(page, 1, pageCount_);
}

// The bar keeps its touches: none goes on to what lies under it.
void DocumentPageBar::touchesBegan(const Touch&) {}

void DocumentPageBar::touchesEnded(const Touch& touch)
{
    Point at = touch.locationIn(this);
    // A touch lifted off the bar picks nothing.
    if (!bounds().contains(at)) return;
    if (DocumentPageBarDelegate* delegate = delegate_.get()) delegate->documentPageBarPicked(*this, pageAt(at.x));
}
