#pragma once

#include "platform/gfx/OffscreenPicture.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class PdfDocument;
}

// One page of the reader, fitted into the view and centred: white until the document's queue
// has drawn the page, then the page; the view is clear beside it.
class ReaderPageView : public platform::View {
public:
    static constexpr double kPixelsPerPoint = 2;

    ReaderPageView(platform::Rect frame, std::shared_ptr<platform::PdfDocument> document, int page);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void load() override;
    int page() const { return page_; }
    bool isRendered() const { return picture_ != nullptr; }
    // Where the page lies in this view, and a point of the view in page points (top left 0, 0).
    platform::Rect pageRect() const;
    platform::Point pagePoint(platform::Point local) const;

    void draw(platform::Painter& painter, platform::Rect dirty) override;

private:
    std::shared_ptr<platform::PdfDocument> document_;
    int page_;
    platform::OffscreenPictureRef picture_;
};
