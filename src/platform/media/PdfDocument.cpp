#include "platform/media/PdfDocument.h"

#include "platform/base/AppPaths.h"
#include "platform/base/BackgroundQueue.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/PdfPageContent.h"
#include "platform/media/PdfPageTree.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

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

// A page drawn takes several megabytes for a moment (the renderer's bitmap and alpha, its copy,
// the picture). With the allocator's default thresholds these came off the top of the heap and
// went back to the system as each page ended, to be faulted in again for the next page: more
// than the drawing itself costs. The allocator's settings are the process's: set once, blocks
// up to 4 MB come from the heap, and up to 32 MB free at its top is kept for the next page.
void keepPageMemory()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 32 << 20);
        return true;
    }();
    (void)kept;
}

std::string archivePath(const std::string& path) { return AppPaths::libraryDir() + "/PdfDocuments/" + md5Hex(path) + ".json"; }

OffscreenPictureRef pictureFrom(const poppler::image& image)
{
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return nullptr;
    auto picture = std::make_shared<OffscreenPicture>(image.width(), image.height());
    if (picture->isEmpty()) return nullptr;
    // Both are native-endian premultiplied 0xAARRGGBB words: rows are copied as they are.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->data() + static_cast<size_t>(y) * picture->stride(),
                    image.const_data() + static_cast<size_t>(y) * image.bytes_per_row(), picture->stride());
    return picture;
}

// The page, or the part of it from x, y (pixels at that resolution) when a size is given, on
// white paper with anti-aliased shapes and text.
OffscreenPictureRef drawPage(const poppler::page& page, double xres, double yres, int x = -1, int y = -1, int w = -1,
                             int h = -1)
{
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    return pictureFrom(renderer.render_page(&page, xres, yres, x, y, w, h));
}

struct GlibDocumentDeleter {
    void operator()(PopplerDocument* document) const { g_object_unref(document); }
};

}  // namespace

struct PdfDocument::Impl {
    std::string path;
    std::unique_ptr<poppler::document> document;
    std::vector<Size> pageSizes;
    int pageNumber = 1;
    double lastOpen = 0;
    bool changed = false;
    // The link map's reader, opened on first use on the opener's thread.
    mutable std::unique_ptr<PopplerDocument, GlibDocumentDeleter> linkReader;
    // Per page, whether its content may be drawn: unknown until its first drawing reads it.
    std::mutex drawableMutex;
    std::vector<signed char> drawable;
    // Last, so that it goes first: a render under way ends before the document goes.
    std::unique_ptr<SerialQueue> queue;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PdfDocument::~PdfDocument()
{
    impl_->queue.reset();
    if (impl_->changed) archive();
}

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path)
{
    routeMessagesToDebugLog();
    keepPageMemory();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document || document->is_locked()) return nullptr;
    // The count is the file's own claim, read without walking the tree; the tree is then read
    // from the file's objects, as poppler follows a node listed twice once for each listing.
    if (document->pages() > kMaxPages) {
        debugLog("pdf: %s claims %d pages, more than %d\n", path.c_str(), document->pages(), kMaxPages);
        return nullptr;
    }
    switch (PdfPageTree::read(path, 2 * kMaxPages + 1)) {
    case PdfPageTree::Shape::RepeatsNode:
        debugLog("pdf: the page tree of %s lists a node twice\n", path.c_str());
        return nullptr;
    case PdfPageTree::Shape::TooDeep:
        debugLog("pdf: %s nests its values too deep to read\n", path.c_str());
        return nullptr;
    case PdfPageTree::Shape::Tree:
    case PdfPageTree::Shape::Unread:
        break;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        poppler::rectf box = page ? page->page_rect() : poppler::rectf();
        impl->pageSizes.push_back({box.width(), box.height()});
    }
    impl->drawable.assign(impl->pageSizes.size(), 0);
    impl->document = std::move(document);
    Value archived = JsonCodec::parse(FileIo::read(archivePath(path)).value_or(""));
    impl->pageNumber = std::clamp(archived["pageNumber"].toInt32(), 1, std::max(1, static_cast<int>(impl->pageSizes.size())));
    impl->lastOpen = archived["lastOpen"].toDouble();
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

namespace {

// Openings and drawings under way off the run loop: one of these travels with each, to the
// run loop's call of its `done` (or to where the task or its reply is dropped).
std::atomic<int> gPdfTasksUnderWay{0};

struct PdfTaskUnderWay {
    PdfTaskUnderWay() { ++gPdfTasksUnderWay; }
    ~PdfTaskUnderWay() { --gPdfTasksUnderWay; }
    PdfTaskUnderWay(const PdfTaskUnderWay&) = delete;
    PdfTaskUnderWay& operator=(const PdfTaskUnderWay&) = delete;
};

}  // namespace

bool PdfDocument::workingOffLoop() { return gPdfTasksUnderWay > 0; }

void PdfDocument::openAsync(const std::string& path, std::function<void(std::shared_ptr<PdfDocument>)> done)
{
    auto underWay = std::make_shared<PdfTaskUnderWay>();
    BackgroundQueue::shared().async([path, done = std::move(done), underWay = std::move(underWay)]() mutable {
        std::shared_ptr<PdfDocument> document = open(path);
        RunLoop::main().post([done, document, underWay = std::move(underWay)] {
            done(document);
        });
    });
}

const std::string& PdfDocument::path() const { return impl_->path; }

int PdfDocument::pageCount() const { return static_cast<int>(impl_->pageSizes.size()); }

Size PdfDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount()) return {};
    return impl_->pageSizes[index];
}

OffscreenPictureRef PdfDocument::renderPicture(int index, int pixelWidth, int pixelHeight) const
{
    Size size = pageSize(index);
    if (size.width <= 0 || size.height <= 0 || (pixelWidth < 1 && pixelHeight < 1)) return nullptr;
    double xres = 72.0 * pixelWidth / size.width, yres = 72.0 * pixelHeight / size.height;
    if (pixelWidth < 1) xres = yres;
    if (pixelHeight < 1) yres = xres;
    // A pixel more each way for the renderer's rounding up.
    const double pixels = (size.width * xres / 72 + 1) * (size.height * yres / 72 + 1);
    if (pixels > kMaxPagePixels) {
        const double shrink = std::sqrt(kMaxPagePixels / pixels);
        xres *= shrink;
        yres *= shrink;
    }
    if (!contentDrawable(index)) return nullptr;
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return nullptr;
    return drawPage(*page, xres, yres);
}

bool PdfDocument::contentDrawable(int index) const
{
    std::lock_guard<std::mutex> lock(impl_->drawableMutex);
    signed char& known = impl_->drawable[static_cast<size_t>(index)];
    if (known == 0) {
        known = PdfPageContent::drawable(impl_->path, index, 2 * kMaxPages + 1) ? 1 : -1;
        if (known < 0) debugLog("pdf: page %d of %s saves states too deep to draw\n", index + 1, impl_->path.c_str());
    }
    return known > 0;
}

double PdfDocument::scaleWithinCap(int index, double pixelsPerPoint) const
{
    const Size size = pageSize(index);
    if (size.width <= 0 || size.height <= 0) return 0;
    const auto pixels = [&](double scale) { return std::ceil(size.width * scale) * std::ceil(size.height * scale); };
    if (pixels(pixelsPerPoint) > kMaxPagePixels) pixelsPerPoint *= std::sqrt(kMaxPagePixels / pixels(pixelsPerPoint));
    // The rounding up of each side may leave it a little over.
    while (pixels(pixelsPerPoint) > kMaxPagePixels) pixelsPerPoint *= 0.99;
    return pixelsPerPoint;
}

OffscreenPictureRef PdfDocument::renderTile(int index, double pixelsPerPoint, Rect area) const
{
    Size size = pageSize(index);
    if (size.width <= 0 || size.height <= 0 || !(pixelsPerPoint > 0)) return nullptr;
    // Cut to the page's pixels. The renderer scales a picture on the page to its full size at
    // that scale whatever part is asked for: the whole page must be within the cap too.
    const double pageWidth = std::ceil(size.width * pixelsPerPoint);
    const double pageHeight = std::ceil(size.height * pixelsPerPoint);
    if (pageWidth * pageHeight > kMaxPagePixels) return nullptr;
    const double left = std::max(0.0, std::floor(area.x)), top = std::max(0.0, std::floor(area.y));
    const double right = std::min(pageWidth, std::ceil(area.x + area.width));
    const double bottom = std::min(pageHeight, std::ceil(area.y + area.height));
    if (right <= left || bottom <= top || (right - left) * (bottom - top) > kMaxPagePixels) return nullptr;
    if (!contentDrawable(index)) return nullptr;
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return nullptr;
    const double resolution = 72.0 * pixelsPerPoint;
    return drawPage(*page, resolution, resolution, static_cast<int>(left), static_cast<int>(top),
                    static_cast<int>(right - left), static_cast<int>(bottom - top));
}

void PdfDocument::onQueue(std::function<OffscreenPictureRef()> render,
                          std::function<void(OffscreenPictureRef)> done) const
{
    if (!impl_->queue) impl_->queue = std::make_unique<SerialQueue>();
    auto underWay = std::make_shared<PdfTaskUnderWay>();
    impl_->queue->async([render = std::move(render), done = std::move(done), underWay = std::move(underWay)]() mutable {
        OffscreenPictureRef picture = render();
        RunLoop::main().post([done, picture, underWay = std::move(underWay)] {
            done(picture);
        });
    });
}

void PdfDocument::renderAsync(int index, int pixelWidth, int pixelHeight,
                              std::function<void(OffscreenPictureRef)> done) const
{
    onQueue([this, index, pixelWidth, pixelHeight] { return renderPicture(index, pixelWidth, pixelHeight); },
            std::move(done));
}

void PdfDocument::renderTileAsync(int index, double pixelsPerPoint, Rect area,
                                  std::function<void(OffscreenPictureRef)> done) const
{
    onQueue([this, index, pixelsPerPoint, area] { return renderTile(index, pixelsPerPoint, area); }, std::move(done));
}

PixelImageRef PdfDocument::renderPage(int index, int width) const
{
    auto empty = std::make_shared<PixelImage>(0, 0, std::vector<uint8_t>());
    if (width < 1) return empty;
    OffscreenPictureRef picture = renderPicture(index, width, 0);
    if (!picture) return empty;
    int w = picture->width(), h = picture->height();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    const std::vector<uint32_t>& words = picture->words();
    for (size_t i = 0; i < words.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(words[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(words[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(words[i]);
    }
    return std::make_shared<PixelImage>(w, h, std::move(rgb));
}

std::vector<PdfLink> PdfDocument::pageLinks(int index) const
{
    std::vector<PdfLink> links;
    if (index < 0 || index >= pageCount()) return links;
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
            if (link.page < 1 || link.page > pageCount()) continue;
        } else {
            continue;
        }
        links.push_back(std::move(link));
    }
    poppler_page_free_link_mapping(mapping);
    g_object_unref(page);
    return links;
}

int PdfDocument::pageNumber() const { return impl_->pageNumber; }

void PdfDocument::setPageNumber(int page)
{
    impl_->pageNumber = page;
    impl_->changed = true;
}

double PdfDocument::lastOpen() const { return impl_->lastOpen; }

void PdfDocument::setLastOpen(double wallSeconds)
{
    impl_->lastOpen = wallSeconds;
    impl_->changed = true;
}

void PdfDocument::archive() const
{
    std::string path = archivePath(impl_->path);
    FileIo::makeFolder(AppPaths::libraryDir() + "/PdfDocuments");
    Value record = Value::dict({{"pageNumber", impl_->pageNumber}, {"lastOpen", impl_->lastOpen}});
    if (!FileIo::writeAtomically(path, JsonCodec::serialize(record), false))
        debugLog("pdf: cannot keep the page of %s\n", impl_->path.c_str());
}

}  // namespace platform
