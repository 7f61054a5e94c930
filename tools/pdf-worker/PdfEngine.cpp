#include "pdf-worker/PdfEngine.h"

#include "platform/base/Log.h"
#include "platform/base/PageMemory.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler.h>


#include <cstring>

namespace platform {

namespace {

// A file that is no PDF is an answer here, not an error for the terminal.
void routeMessagesToDebugLog()
{
    static const bool routed = [] {
        poppler::set_debug_error_function([](const std::string& message, void*) { debugLog("pdf: %s\n", message.c_str()); },
                                          nullptr);
        g_log_set_handler("Poppler", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                          [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) { debugLog("pdf: %s\n", message); },
                          nullptr);
        return true;
    }();
    (void)routed;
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
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const uint8_t*>(image.const_data()) + static_cast<size_t>(y) * image.bytes_per_row();
        auto* to = reinterpret_cast<uint32_t*>(picture->data() + static_cast<size_t>(y) * picture->stride());
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = 0xFF000000u | uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[2]);
    }
    return picture;
}

struct GlibDocumentDeleter {
    void operator()(PopplerDocument* document) const { g_object_unref(document); }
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
    if (!impl_->linkReader) {
        gchar* uri = g_filename_to_uri(impl_->path.c_str(), nullptr, nullptr);
        if (!uri) return links;
        impl_->linkReader.reset(poppler_document_new_from_file(uri, nullptr, nullptr));
        g_free(uri);
        if (!impl_->linkReader) return links;
    }
    PopplerPage* page = poppler_document_get_page(impl_->linkReader.get(), index);
    if (!page) return links;
    double pageHeight = 0;
    poppler_page_get_size(page, nullptr, &pageHeight);
    GList* mapping = poppler_page_get_link_mapping(page);
    // The map lists the page's links last first.
    for (GList* item = g_list_last(mapping); item; item = item->prev) {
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
                PopplerDest* named = poppler_document_find_dest(impl_->linkReader.get(), dest->named_dest);
                if (named) link.page = named->page_num;
                if (named) poppler_dest_free(named);
            } else {
                link.page = dest->page_num;
            }
            if (link.page < 1 || link.page > count) continue;
        } else {
            continue;
        }
        links.push_back(std::move(link));
    }
    poppler_page_free_link_mapping(mapping);
    g_object_unref(page);
    return links;
}

}  // namespace platform
