#include "platform/ui/PdfPageView.h"

#include "platform/media/PdfDocument.h"
#include "platform/ui/Painter.h"

#include <cmath>

namespace platform {

PdfPageView::PdfPageView(Rect frame, std::shared_ptr<const PdfDocument> document, int index)
    : View(frame), document_(std::move(document)), index_(index)
{
    setBackgroundColor(Color::white());
}

const ClassInfo& PdfPageView::classInfo()
{
    static const ClassInfo info("PdfPageView", &View::classInfo());
    return info;
}

void PdfPageView::draw(Painter& painter, Rect)
{
    // Pages below or above what the scroll view shows are not drawn until they come into view:
    // a long document costs only the pages looked at.
    if (View* parent = superview()) {
        Rect seen = parent->bounds();
        Rect f = frame();
        bool inView = f.y < seen.y + seen.height && f.y + f.height > seen.y;
        if (!inView) return;
    }
    if (!pixels_ && document_)
        pixels_ = document_->renderPage(index_, static_cast<int>(std::lround(width() * kPixelsPerPoint)));
    if (!pixels_ || pixels_->isEmpty()) return;
    PixelBuffer buffer;
    buffer.format = PixelFormat::RGB24;
    buffer.width = pixels_->width();
    buffer.height = pixels_->height();
    buffer.planes[0] = pixels_->rgb().data();
    buffer.strides[0] = pixels_->width() * 3;
    painter.drawPixels(buffer, Rect{0, 0, width(), height()});
}

}  // namespace platform
