#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/OffscreenPicture.h"
#include "platform/media/pdf/PdfLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The PDF library itself on one file: its pages' sizes, a page (or part of one) drawn, a page's
// links. What it spends on a hostile file is bounded only by the process it runs in, so the
// program runs it in the PDF worker (PdfWorkerServer); the fuzz target runs it in its own.
class PdfEngine {
public:
    ~PdfEngine();

    // Null when the file is no PDF the library can open (missing, damaged, locked), has no
    // pages, more than `maxPages`, or fewer than its page tree claims.
    static std::unique_ptr<PdfEngine> open(const std::string& path, int maxPages);

    const std::vector<Size>& pageSizes() const { return pageSizes_; }
    // The page on white at xres, yres dots an inch, anti-aliased; the part of it `w` x `h` from
    // x, y (pixels at that resolution) when w and h are positive. Null when it does not draw.
    // The picture comes from `make` (width, height) when given: the pixels are written once,
    // into the picture it makes.
    using PictureMaker = std::function<OffscreenPictureRef(int width, int height)>;
    OffscreenPictureRef draw(int index, double xres, double yres, int x, int y, int w, int h,
                             const PictureMaker& make = nullptr) const;
    // The page's links in the order the file lists them (links inside to pages of the document).
    std::vector<PdfLink> links(int index) const;

private:
    struct Impl;
    explicit PdfEngine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::vector<Size> pageSizes_;
};

}  // namespace platform
