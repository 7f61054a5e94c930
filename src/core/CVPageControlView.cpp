#include "core/CVPageControlView.h"

#include "platform/gfx/Painter.h"

using namespace platform;

namespace {

// The plain control's dots: 7 points wide, 9 apart, the row centred.
constexpr double kPlainDot = 7, kPlainGap = 9;

}  // namespace

const ClassInfo& CVPageControlView::classInfo()
{
    static const ClassInfo info("CVPageControlView", &PageControl::classInfo());
    return info;
}

void CVPageControlView::setPageControlStyle(int style)
{
    pageControlStyle_ = style;
    setNeedsDisplay();
}

Rect CVPageControlView::dotRect(int page) const
{
    const int count = numberOfPages();
    const double left = (width() - (count * kPlainDot + (count - 1) * kPlainGap)) / 2;
    const Rect plain{left + page * (kPlainDot + kPlainGap), (height() - kPlainDot) / 2, kPlainDot, kPlainDot};
    if (pageControlStyle_ != 1) return plain;
    return {plain.x, plain.y, kDotSize, kDotSize};
}

// Every change of the current page draws the control again, so the pictures follow it.
void CVPageControlView::draw(Painter& painter, Rect dirty)
{
    if (pageControlStyle_ != 1) {
        PageControl::draw(painter, dirty);
        return;
    }
    const int count = numberOfPages();
    if (count <= 0 || (count == 1 && hidesForSinglePage())) return;
    for (int page = 0; page < count; ++page)
        painter.drawImage(page == currentPage() ? "page_select" : "page_normal", dotRect(page));
}
