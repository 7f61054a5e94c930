/*
 * Draws the part of its page that shows, shifted up by the scroll offset. A touch that ends
 * without being cancelled becomes a tap report, and setPage sizes the content to the page's height
 * at the view's own width.
 */
#include "platform/ui/WebPageView.h"

#include "platform/gfx/Painter.h"
#include "platform/web/HtmlPage.h"

namespace platform {

WebPageView::WebPageView()
{
    setClipsToBounds(true);
    setAutoresizingMask(FlexibleSize);
}

const ClassInfo& WebPageView::classInfo()
{
    static const ClassInfo info("WebPageView", &ScrollView::classInfo());
    return info;
}

void WebPageView::setPage(std::shared_ptr<HtmlPage> page)
{
    page_ = std::move(page);
    const Size size = page_ ? page_->contentSize() : Size{};
    // The content is as wide as the view, so only the page's height can make it scroll; no page
    // gives zero height.
    setContentSize({width(), size.height});
    setContentOffset(contentOffset());
    setNeedsDisplay();
}

void WebPageView::draw(Painter& painter, Rect)
{
    if (!page_) return;
    // The origin is the top left of what shows: the page moves up by the scroll offset.
    const Point offset = contentOffset();
    painter.save();
    painter.translate(-offset.x, -offset.y);
    page_->draw(painter, Rect(offset.x, offset.y, width(), height()));
    painter.restore();
}

void WebPageView::touchesBegan(const Touch&) { touching_ = true; }

void WebPageView::touchesEnded(const Touch& touch)
{
    // touchesCancelled clears touching_, so a cancelled touch ends without a tap, as does an end
    // with no begin.
    if (!touching_) return;
    touching_ = false;
    if (tapped_) tapped_(touch.locationIn(this));
}

void WebPageView::touchesCancelled(const Touch&) { touching_ = false; }

}  // namespace platform
