#include "platform/media/PdfDocument.h"

#include "platform/base/Log.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>

namespace platform {

struct PdfDocument::Impl {
    std::unique_ptr<poppler::document> document;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path)
{
    // A file that is no PDF is an answer here, not an error for the terminal.
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string& message, void*) { debugLog("pdf: %s\n", message.c_str()); },
                                          nullptr);
        return true;
    }();
    (void)quiet;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document || document->is_locked()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->document = std::move(document);
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

int PdfDocument::pageCount() const { return impl_->document->pages(); }

Size PdfDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount()) return {};
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return {};
    poppler::rectf box = page->page_rect();
    return {box.width(), box.height()};
}

PixelImageRef PdfDocument::renderPage(int index, int width) const
{
    auto empty = std::make_shared<PixelImage>(0, 0, std::vector<uint8_t>());
    Size size = pageSize(index);
    if (width < 1 || size.width <= 0) return empty;
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return empty;
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    double dpi = 72.0 * width / size.width;
    poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return empty;
    int w = image.width(), h = image.height();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image.const_data()) + static_cast<size_t>(y) * image.bytes_per_row();
        for (int x = 0; x < w; ++x) {
            // Native-endian 0xAARRGGBB: on little-endian machines B, G, R, A in memory.
            uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
            uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = static_cast<uint8_t>(pixel >> 16);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel);
        }
    }
    return std::make_shared<PixelImage>(w, h, std::move(rgb));
}

}  // namespace platform
