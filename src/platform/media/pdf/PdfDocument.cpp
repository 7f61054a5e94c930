#include "platform/media/pdf/PdfDocument.h"

#include "platform/base/AppPaths.h"
#include "platform/base/BackgroundQueue.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/PageMemory.h"
#include "platform/base/Md5.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/pdf/PdfPageContent.h"
#include "platform/media/pdf/PdfPageTree.h"

#include "platform/media/pdf/PdfWorker.h"
#include "platform/media/pdf/PdfWorkerChannel.h"
#include "platform/media/pdf/PdfWorkerProtocol.h"
#include "platform/media/pdf/PdfWorkerSlots.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

namespace platform {

namespace {

std::string archivePath(const std::string& path) { return AppPaths::libraryDir() + "/PdfDocuments/" + md5Hex(path) + ".json"; }

// A document's kept page and time are some 50 bytes; a larger file, or anything but a plain
// file, is read as none.
constexpr size_t kMaxArchiveBytes = 4096;

using Kind = PdfWorkerProtocol::Kind;

}  // namespace

struct PdfDocument::Impl final : PdfWorkerSlots::Holder {
    std::string path;
    std::vector<Size> pageSizes;
    int pageNumber = 1;
    double lastOpen = 0;
    bool changed = false;
    // Readable once the document goes: the worker's request under way ends at once.
    int cancelFd = -1;
    std::atomic<bool> closing{false};
    // One request at a time; null until the first, after one failed, and after another
    // document took its slot between requests (PdfWorkerSlots).
    std::mutex workerMutex;
    std::unique_ptr<PdfWorker> worker;
    bool endIdleWorker() override;
    // The links of the kLinkPagesKept pages last asked for, the latest first (a tap reads
    // them on the run loop).
    std::mutex linksMutex;
    std::deque<std::pair<int, std::vector<PdfLink>>> links;
    // Per page, whether it may be drawn: unknown until its first drawing reads its content,
    // and never again once the worker failed it (a fresh worker would only fail it again).
    std::mutex drawableMutex;
    std::vector<signed char> drawable;
    // Last, so that it goes first: a render under way ends before the document goes.
    std::unique_ptr<SerialQueue> queue;

    // The worker's reply of `kind` to a request, from a fresh worker when the last one failed;
    // nullopt when the worker fails it (or answers another kind) or the document is going.
    std::optional<PdfWorkerChannel::Frame> ask(const std::string& request, Kind kind);
    // The page's links when they are kept (then kept as the latest); `keep` keeps them so.
    std::optional<std::vector<PdfLink>> knownLinks(int index);
    void keepLinks(int index, std::vector<PdfLink> pageLinks);
    // The worker's picture for a drawing of the page; a page it fails is failed from then on.
    OffscreenPictureRef draw(const PdfWorkerProtocol::DrawRequest& request);
    bool shapeAsAsked(const OffscreenPicture& picture, const PdfWorkerProtocol::DrawRequest& request) const;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PdfDocument::~PdfDocument()
{
    impl_->closing = true;
    const uint64_t one = 1;
    if (::write(impl_->cancelFd, &one, sizeof(one)) < 0) debugLog("pdf: cannot stop the worker's request\n");
    PdfWorkerSlots::shared().wake();
    impl_->queue.reset();
    {
        std::lock_guard<std::mutex> lock(impl_->workerMutex);
        impl_->worker.reset();
    }
    PdfWorkerSlots::shared().give(impl_.get());
    ::close(impl_->cancelFd);
    if (impl_->changed) archive();
}

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path)
{
    // The page tree is read here first, without the library: a tree that lists a node twice
    // (millions of pages from a few kilobytes) is refused before any worker starts.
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
    if (path.empty() || path.size() > PdfWorkerProtocol::maxPayload(Kind::Open)) return nullptr;
    keepPageMemory();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->cancelFd < 0) return nullptr;
    std::unique_ptr<PdfDocument> document(new PdfDocument(std::move(impl)));
    auto opened = document->impl_->ask(PdfWorkerProtocol::openRequest(path), Kind::Opened);
    auto sizes = opened ? PdfWorkerProtocol::readOpened(opened->payload) : std::nullopt;
    if (!sizes) return nullptr;
    Impl& own = *document->impl_;
    own.pageSizes = std::move(*sizes);
    own.drawable.assign(own.pageSizes.size(), 0);
    Value archived = JsonCodec::parse(FileIo::readAtMost(archivePath(path), kMaxArchiveBytes).value_or(""));
    own.pageNumber = std::clamp(archived["pageNumber"].toInt32(), 1, static_cast<int>(own.pageSizes.size()));
    own.lastOpen = archived["lastOpen"].toDouble();
    return document;
}

std::optional<PdfWorkerChannel::Frame> PdfDocument::Impl::ask(const std::string& request, Kind kind)
{
    // Once the request is over (the worker's lock given back), a document waiting for a slot
    // may end this one's worker.
    struct WakeSlotsAfter {
        ~WakeSlotsAfter() { PdfWorkerSlots::shared().wake(); }
    } wakeAfter;
    std::lock_guard<std::mutex> lock(workerMutex);
    if (closing) return std::nullopt;
    if (!worker || worker->spent()) {
        worker.reset();
        if (!PdfWorkerSlots::shared().take(this, [this] { return closing.load(); })) return std::nullopt;
        worker = PdfWorker::start(cancelFd);
        // A fresh worker opens the file again: it must be the document this one opened.
        std::optional<std::vector<Size>> sizes = pageSizes;
        if (worker && !pageSizes.empty()) {
            auto opened = worker->ask(PdfWorkerProtocol::openRequest(path), Kind::Opened);
            sizes = opened && opened->kind == Kind::Opened ? PdfWorkerProtocol::readOpened(opened->payload) : std::nullopt;
        }
        if (!worker || !sizes || sizes->size() != pageSizes.size()) {
            worker.reset();
            PdfWorkerSlots::shared().give(this);
            return std::nullopt;
        }
    }
    auto reply = worker->ask(request, kind);
    if (!reply || reply->kind != kind) return std::nullopt;
    return reply;
}

bool PdfDocument::Impl::endIdleWorker()
{
    std::unique_lock<std::mutex> lock(workerMutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    worker.reset();
    return true;
}

OffscreenPictureRef PdfDocument::Impl::draw(const PdfWorkerProtocol::DrawRequest& request)
{
    auto reply = ask(PdfWorkerProtocol::drawRequest(request), Kind::Picture);
    if (reply && reply->picture && shapeAsAsked(*reply->picture, request)) return std::move(reply->picture);
    if (reply) {
        // A picture of another shape than asked: the worker is not answering this request.
        std::lock_guard<std::mutex> lock(workerMutex);
        if (worker && reply->picture) worker->refuse();
    }
    if (closing) return nullptr;
    std::lock_guard<std::mutex> lock(drawableMutex);
    if (drawable[static_cast<size_t>(request.index)] >= 0)
        debugLog("pdf: page %d of %s failed: it is not asked for again\n", request.index + 1, path.c_str());
    drawable[static_cast<size_t>(request.index)] = -1;
    return nullptr;
}

bool PdfDocument::Impl::shapeAsAsked(const OffscreenPicture& picture, const PdfWorkerProtocol::DrawRequest& request) const
{
    if (request.w >= 1 && request.h >= 1) return picture.width() == request.w && picture.height() == request.h;
    // The whole page: its size at the resolution asked, as the renderer rounds it.
    const Size page = pageSizes[static_cast<size_t>(request.index)];
    const auto near = [](int side, double exact) { return side >= std::floor(exact) && side <= std::ceil(exact) + 1; };
    return near(picture.width(), page.width * request.xres / 72) && near(picture.height(), page.height * request.yres / 72);
}

std::optional<std::vector<PdfLink>> PdfDocument::Impl::knownLinks(int index)
{
    std::lock_guard<std::mutex> lock(linksMutex);
    auto known = std::find_if(links.begin(), links.end(), [&](const auto& page) { return page.first == index; });
    if (known == links.end()) return std::nullopt;
    std::rotate(links.begin(), known, std::next(known));
    return links.front().second;
}

void PdfDocument::Impl::keepLinks(int index, std::vector<PdfLink> pageLinks)
{
    std::lock_guard<std::mutex> lock(linksMutex);
    std::erase_if(links, [&](const auto& page) { return page.first == index; });
    links.emplace_front(index, std::move(pageLinks));
    if (links.size() > static_cast<size_t>(kLinkPagesKept)) links.pop_back();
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
    PdfWorkerProtocol::DrawRequest request;
    request.index = index;
    request.xres = xres;
    request.yres = yres;
    return impl_->draw(request);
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
    PdfWorkerProtocol::DrawRequest request;
    request.index = index;
    request.xres = request.yres = 72.0 * pixelsPerPoint;
    request.x = static_cast<int>(left);
    request.y = static_cast<int>(top);
    request.w = static_cast<int>(right - left);
    request.h = static_cast<int>(bottom - top);
    return impl_->draw(request);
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
    // The page's links come with it, so that a tap on the page finds them without waiting.
    onQueue(
        [this, index, pixelWidth, pixelHeight] {
            OffscreenPictureRef picture = renderPicture(index, pixelWidth, pixelHeight);
            if (!picture)
                impl_->keepLinks(index, {});
            else
                (void)pageLinks(index);
            return picture;
        },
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

void PdfDocument::linksAsync(int index, std::function<void(std::vector<PdfLink>)> done) const
{
    if (auto known = impl_->knownLinks(index)) {
        done(std::move(*known));
        return;
    }
    if (!impl_->queue) impl_->queue = std::make_unique<SerialQueue>();
    auto underWay = std::make_shared<PdfTaskUnderWay>();
    impl_->queue->async([this, index, done = std::move(done), underWay = std::move(underWay)]() mutable {
        std::vector<PdfLink> links = pageLinks(index);
        RunLoop::main().post([done, links = std::move(links), underWay = std::move(underWay)] { done(links); });
    });
}

std::vector<PdfLink> PdfDocument::pageLinks(int index) const
{
    if (index < 0 || index >= pageCount()) return {};
    if (auto known = impl_->knownLinks(index)) return std::move(*known);
    auto reply = impl_->ask(PdfWorkerProtocol::linksRequest(index), Kind::LinkList);
    auto links = reply ? PdfWorkerProtocol::readLinkList(reply->payload, pageCount()) : std::nullopt;
    if (!links) return {};
    impl_->keepLinks(index, *links);
    return std::move(*links);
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
