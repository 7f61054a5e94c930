/*
 * Draws one PDF page fitted and centred in the view. load asks the document to render the page at
 * twice its fitted size in pixels, and draw paints the finished picture into pageRect. pagePoint
 * maps a view point back into page points using the same fit.
 */
#include "inclass/ReaderPageView.h"

#include "platform/media/pdf/PdfDocument.h"
#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cmath>

using namespace platform;

ReaderPageView::ReaderPageView(Rect frame, std::shared_ptr<PdfDocument> document, int page)
    : View(frame), document_(std::move(document)), page_(page)
{
    setBackgroundColor(Color::white());
}

const ClassInfo& ReaderPageView::classInfo()
{
    static const ClassInfo info("ReaderPageView", &View::classInfo());
    return info;
}

void ReaderPageView::load()
{
    Rect rect = pageRect();
    // Pixels are twice the fitted points, so a 400 by 300 page rect asks for 800 by 600 pixels.
    int w = static_cast<int>(std::lround(rect.width * kPixelsPerPoint));
    int h = static_cast<int>(std::lround(rect.height * kPixelsPerPoint));
    // A zero-size page or view gives an empty rect, and nothing is rendered.
    if (w < 1 || h < 1) return;
    std::weak_ptr<Responder> weak = weak_from_this();
    // Pages count from 1 here and from 0 in the document. The weak pointer keeps a view that has
    // gone away from being touched when the render completes.
    document_->renderAsync(page_ - 1, w, h, [weak, this](OffscreenPictureRef picture) {
        if (!weak.lock()) return;
        picture_ = std::move(picture);
        setNeedsDisplay();
    });
}

Rect ReaderPageView::pageRect() const
{
    Size page = document_->pageSize(page_ - 1);
    if (page.width <= 0 || page.height <= 0) return {};
    // The smaller ratio keeps the whole page visible. A 600 by 800 page in a 300 by 300 view
    // scales by 0.375 to 225 by 300, placed at x 37.5.
    double scale = std::min(width() / page.width, height() / page.height);
    double w = page.width * scale, h = page.height * scale;
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

Point ReaderPageView::pagePoint(Point local) const
{
    Rect rect = pageRect();
    Size page = document_->pageSize(page_ - 1);
    if (rect.width <= 0) return {};
    double scale = page.width / rect.width;
    return {(local.x - rect.x) * scale, (local.y - rect.y) * scale};
}

void ReaderPageView::draw(Painter& painter, Rect)
{
    if (picture_) painter.drawPicture(*picture_, pageRect());
}
