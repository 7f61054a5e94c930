#include "pdf-worker/PdfEngine.h"

#include "pdf-worker/PdfLinkLibrary.h"

#include "platform/base/Log.h"
#include "platform/base/PageMemory.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// A file that is no PDF is an answer here, not an error for the terminal.
void routeMessagesToDebugLog()
{
    static const bool routed = [] {
        poppler::set_debug_error_function([](const std::string& message, void*) { debugLog("pdf: %s\n", message.c_str()); },
                                          nullptr);
        return true;
    }();
    (void)routed;
}

// `width` pixels of R, G, B bytes as opaque 0xAARRGGBB words.
void wordsFromBytes(const uint8_t* from, uint32_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = 0xFF000000u | uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[2]);
}

#if defined(__x86_64__)
// The same, four pixels an instruction: a page's rows pass through here once each, and the
// byte-by-byte loop took a tenth of the page's drawing. The last pixels go byte by byte, so no
// load reads past the row.
__attribute__((target("ssse3"))) void wordsFromBytesFourAtATime(const uint8_t* from, uint32_t* to, int width)
{
    const __m128i spread = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4, from += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    wordsFromBytes(from, to + x, width - x);
}
#endif

using RowConverter = void (*)(const uint8_t*, uint32_t*, int);

RowConverter rowConverter()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3")) return wordsFromBytesFourAtATime;
#endif
    return wordsFromBytes;
}

// The library's rows of R, G, B bytes as opaque 0xAARRGGBB words, written once into the
// picture `make` gives.
OffscreenPictureRef pictureFrom(const poppler::image& image, const PdfEngine::PictureMaker& make)
{
    if (!image.is_valid() || image.format() != poppler::image::format_rgb24) return nullptr;
    OffscreenPictureRef picture =
        make ? make(image.width(), image.height()) : std::make_shared<OffscreenPicture>(image.width(), image.height());
    if (!picture || picture->isEmpty() || picture->width() != image.width() || picture->height() != image.height())
        return nullptr;
    static const RowConverter convert = rowConverter();
    for (int y = 0; y < image.height(); ++y)
        convert(reinterpret_cast<const uint8_t*>(image.const_data()) + static_cast<size_t>(y) * image.bytes_per_row(),
                reinterpret_cast<uint32_t*>(picture->data() + static_cast<size_t>(y) * picture->stride()), image.width());
    return picture;
}

struct GlibDocumentDeleter {
    void operator()(PopplerDocument* document) const { PdfLinkLibrary::get()->objectUnref(document); }
};

}  // namespace

struct PdfEngine::Impl {
    std::string path;
    std::unique_ptr<poppler::document> document;
    // The link map's reader, opened on first use.
    mutable std::unique_ptr<PopplerDocument, GlibDocumentDeleter> linkReader;
};

PdfEngine::PdfEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PdfEngine::~PdfEngine() = default;

std::unique_ptr<PdfEngine> PdfEngine::open(const std::string& path, int maxPages)
{
    routeMessagesToDebugLog();
    keepPageMemory();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document || document->is_locked()) return nullptr;
    // The count is the page tree's own claim: none (no tree, or an empty one) is no document to
    // show, and a claim past the pages found leaves pages that no one can draw.
    const int count = document->pages();
    if (count < 1 || count > maxPages) {
        debugLog("pdf: %s has %d pages\n", path.c_str(), count);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    std::vector<Size> sizes;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) {
            debugLog("pdf: %s claims %d pages but page %d is missing\n", path.c_str(), count, i + 1);
            return nullptr;
        }
        const poppler::rectf box = page->page_rect();
        sizes.push_back({box.width(), box.height()});
    }
    impl->document = std::move(document);
    std::unique_ptr<PdfEngine> engine(new PdfEngine(std::move(impl)));
    engine->pageSizes_ = std::move(sizes);
    return engine;
}

OffscreenPictureRef PdfEngine::draw(int index, double xres, double yres, int x, int y, int w, int h,
                                    const PictureMaker& make) const
{
    if (index < 0 || index >= static_cast<int>(pageSizes_.size())) return nullptr;
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return nullptr;
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    // Drawn on opaque white, the page needs no alpha: plain RGB is the library's quickest form.
    renderer.set_image_format(poppler::image::format_rgb24);
    if (w < 1 || h < 1) x = y = w = h = -1;
    return pictureFrom(renderer.render_page(page.get(), xres, yres, x, y, w, h), make);
}

std::vector<PdfLink> PdfEngine::links(int index) const
{
    std::vector<PdfLink> links;
    const int count = static_cast<int>(pageSizes_.size());
    if (index < 0 || index >= count) return links;
    const PdfLinkLibrary* glib = PdfLinkLibrary::get();
    if (!glib) return links;
    if (!impl_->linkReader) {
        gchar* uri = glib->filenameToUri(impl_->path.c_str(), nullptr, nullptr);
        if (!uri) return links;
        impl_->linkReader.reset(glib->documentNewFromFile(uri, nullptr, nullptr));
        glib->free(uri);
        if (!impl_->linkReader) return links;
    }
    PopplerPage* page = glib->documentGetPage(impl_->linkReader.get(), index);
    if (!page) return links;
    double pageHeight = 0;
    glib->pageGetSize(page, nullptr, &pageHeight);
    GList* mapping = glib->pageGetLinkMapping(page);
    // The map lists the page's links last first.
    for (GList* item = glib->listLast(mapping); item; item = item->prev) {
        auto* map = static_cast<PopplerLinkMapping*>(item->data);
        PdfLink link;
        // The map measures from the page's bottom left; views measure from the top.
        link.area = {map->area.x1, pageHeight - map->area.y2, map->area.x2 - map->area.x1, map->area.y2 - map->area.y1};
        PopplerAction* action = map->action;
        if (action->type == POPPLER_ACTION_URI && action->uri.uri) {
            link.uri = action->uri.uri;
        } else if (action->type == POPPLER_ACTION_GOTO_DEST && action->goto_dest.dest) {
            PopplerDest* dest = action->goto_dest.dest;
            if (dest->type == POPPLER_DEST_NAMED) {
                PopplerDest* named = glib->documentFindDest(impl_->linkReader.get(), dest->named_dest);
                if (named) link.page = named->page_num;
                if (named) glib->destFree(named);
            } else {
                link.page = dest->page_num;
            }
            if (link.page < 1 || link.page > count) continue;
        } else {
            continue;
        }
        links.push_back(std::move(link));
    }
    glib->pageFreeLinkMapping(mapping);
    glib->objectUnref(page);
    return links;
}

}  // namespace platform
