#pragma once

#include "platform/ui/PixelImage.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

class PdfDocument;

// One page of a PDF, drawn the first time it is drawn (that is, when it comes into view) at the
// width of the view in pixels, and kept.
class PdfPageView : public View {
public:
    static constexpr double kPixelsPerPoint = 2;

    PdfPageView(Rect frame, std::shared_ptr<const PdfDocument> document, int index);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    int pageIndex() const { return index_; }
    bool isRendered() const { return pixels_ != nullptr; }
    void draw(Painter& painter, Rect dirty) override;

private:
    std::shared_ptr<const PdfDocument> document_;
    int index_;
    PixelImageRef pixels_;
};

}  // namespace platform
