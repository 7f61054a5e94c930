#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/PixelImage.h"

#include <memory>
#include <string>

namespace platform {

// A PDF file's pages: how many, their sizes in points, and each drawn as a picture at a given
// width. Only this class talks to the PDF library.
class PdfDocument {
public:
    ~PdfDocument();

    // Null when the file cannot be read as a PDF (missing, another type, damaged, locked).
    static std::unique_ptr<PdfDocument> open(const std::string& path);

    int pageCount() const;
    // The page's size in points (zero for an index outside the document).
    Size pageSize(int index) const;
    // The page drawn on white, `width` pixels wide and as high as its proportions make it; an
    // empty picture for an index outside the document or a width below one.
    PixelImageRef renderPage(int index, int width) const;

private:
    struct Impl;
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
