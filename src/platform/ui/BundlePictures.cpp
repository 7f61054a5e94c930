#include "platform/ui/BundlePictures.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/net/WebImageCache.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Whether a picture decoded for one size (zero: as large as it may be) does for another (zero:
// any size).
bool covers(int haveWidth, int haveHeight, int width, int height)
{
    if (width <= 0 || height <= 0 || haveWidth <= 0 || haveHeight <= 0) return true;
    return haveWidth >= width && haveHeight >= height;
}

// A kept picture owns its surface, so a cache frees what it holds when it is cleared and when
// it goes with the process.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct KeptPicture {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    double scale = 1;
    // The size it was decoded for.
    int fitWidth = 0, fitHeight = 0;
    BundlePictures::Picture picture() const { return {surface.get(), scale}; }
    size_t bytes() const
    {
        if (!surface) return 0;
        return static_cast<size_t>(cairo_image_surface_get_stride(surface.get())) *
               static_cast<size_t>(cairo_image_surface_get_height(surface.get()));
    }
    // Decoded smaller than the file for a smaller size than is now wanted: one decoded as
    // large as it may be is not decoded again.
    bool tooSmallFor(int width, int height) const
    {
        return surface && scale < 1 && !covers(fitWidth, fitHeight, width, height);
    }
};
using PictureMap = std::map<std::string, KeptPicture>;

// Decoded remote pictures, most recently drawn first, within kRemoteBytes and kRemoteKept.
class RemotePictures {
public:
    KeptPicture* find(const std::string& url)
    {
        auto found = byUrl_.find(url);
        if (found == byUrl_.end()) return nullptr;
        recent_.splice(recent_.begin(), recent_, found->second);
        return &found->second->second;
    }

    void keep(const std::string& url, KeptPicture kept)
    {
        if (auto found = byUrl_.find(url); found != byUrl_.end()) drop(found->second);
        bytes_ += kept.bytes();
        recent_.emplace_front(url, std::move(kept));
        byUrl_[url] = recent_.begin();
        // Each is decoded to a quarter of the budget at most, so the newest always fits.
        while (recent_.size() > 1 &&
               (bytes_ > BundlePictures::kRemoteBytes || recent_.size() > BundlePictures::kRemoteKept))
            drop(std::prev(recent_.end()));
    }

    size_t bytes() const { return bytes_; }

private:
    using Entry = std::pair<std::string, KeptPicture>;
    std::list<Entry> recent_;
    std::unordered_map<std::string, std::list<Entry>::iterator> byUrl_;
    size_t bytes_ = 0;

    void drop(std::list<Entry>::iterator entry)
    {
        bytes_ -= entry->second.bytes();
        byUrl_.erase(entry->first);
        recent_.erase(entry);
    }
};

RemotePictures& remotePictures()
{
    static RemotePictures pictures;
    return pictures;
}

std::atomic<size_t> gRemoteDecodes{0};

std::mutex gDecodeWatchMutex;
BundlePictures::DecodeWatch gDecodeWatch;

void tellDecodeWatch(const std::string& url, long long pixels)
{
    std::lock_guard lock(gDecodeWatchMutex);
    if (gDecodeWatch) gDecodeWatch(url, pixels);
}

// The picture of the file, decoded for the size shown; logged when it does not read.
KeptPicture decodeRemote(const std::string& url, const std::string& path, int shownWidth, int shownHeight)
{
    ++gRemoteDecodes;
    PictureFit fit{shownWidth, shownHeight, 1, BundlePictures::kRemotePixels};
    const std::optional<std::string> bytes = WebImageCache::readKept(path);
    KeptPicture kept{std::unique_ptr<cairo_surface_t, SurfaceRelease>(
                         bytes ? readPictureBytes(*bytes, false, &fit) : nullptr),
                     1.0 / fit.divisor, shownWidth, shownHeight};
    tellDecodeWatch(url, fit.decodedPixels);
    if (!kept.surface)
        debugLog("picture of \"%s\" does not read as PNG or JPEG within the pixel cap\n", url.c_str());
    return kept;
}

SerialQueue& decodingQueue()
{
    static auto* queue = new SerialQueue;
    return *queue;
}

// A decoding under way, for the largest size asked for meanwhile, and who waits for it.
struct PendingDecode {
    int width = 0, height = 0;
    std::uint64_t serial = 0;
    // A reset of the loop drops the decoding's reply: the picture is then asked for again.
    std::uint64_t loopResets = 0;
    std::vector<std::function<void(bool)>> waiting;
};

std::map<std::string, PendingDecode>& pendingDecodes()
{
    static auto* pending = new std::map<std::string, PendingDecode>;
    return *pending;
}

void forgetDroppedDecodes()
{
    auto& pending = pendingDecodes();
    const std::uint64_t resets = RunLoop::main().resets();
    std::erase_if(pending, [resets](const auto& entry) { return entry.second.loopResets != resets; });
}

bool pendingFor(const std::string& url, int width, int height)
{
    forgetDroppedDecodes();
    auto found = pendingDecodes().find(url);
    return found != pendingDecodes().end() && covers(found->second.width, found->second.height, width, height);
}

void decoded(const std::string& url, KeptPicture kept, std::uint64_t serial)
{
    auto& pending = pendingDecodes();
    auto found = pending.find(url);
    const bool read = kept.surface != nullptr;
    remotePictures().keep(url, std::move(kept));
    // Whatever shows it draws again.
    View::noteDisplayChange();
    // A larger one asked for meanwhile is still on its way; who waits, waits for that.
    if (found == pending.end() || found->second.serial != serial) return;
    auto waiting = std::move(found->second.waiting);
    pending.erase(found);
    for (auto& done : waiting) done(read);
}

// Decodes the file off the run loop for the size shown unless that is under way already; one
// asked for larger meanwhile is decoded after it.
void decodeOffLoop(const std::string& url, const std::string& path, int shownWidth, int shownHeight,
                   std::function<void(bool)> done)
{
    static std::uint64_t serials = 0;
    const bool underWay = pendingFor(url, shownWidth, shownHeight);
    PendingDecode& entry = pendingDecodes()[url];
    if (done) entry.waiting.push_back(std::move(done));
    if (underWay) return;
    entry.width = shownWidth;
    entry.height = shownHeight;
    entry.serial = ++serials;
    entry.loopResets = RunLoop::main().resets();
    decodingQueue().async([url, path, shownWidth, shownHeight, serial = entry.serial] {
        auto kept = std::make_shared<KeptPicture>(decodeRemote(url, path, shownWidth, shownHeight));
        RunLoop::main().post([url, kept, serial] { decoded(url, std::move(*kept), serial); });
    });
}

// A remote picture drawn from the picture cache's file of its address, once decoded off the
// run loop; until then nothing is drawn. One not fetched yet is not remembered, so it shows
// once it arrives; one that does not decode (or is over the pixel cap) is, and logged once.
BundlePictures::Picture remotePicture(const std::string& url, int shownWidth, int shownHeight)
{
    if (KeptPicture* found = remotePictures().find(url)) {
        // One decoded smaller draws scaled up until the finer one is ready.
        if (found->tooSmallFor(shownWidth, shownHeight) && !pendingFor(url, shownWidth, shownHeight))
            decodeOffLoop(url, WebImageCache::shared().pathForUrl(url), shownWidth, shownHeight, nullptr);
        return found->picture();
    }
    if (pendingFor(url, shownWidth, shownHeight)) return {nullptr, 1, true};
    const std::string path = WebImageCache::shared().pathForUrl(url);
    if (!WebImageCache::keeps(path))
        return {};
    decodeOffLoop(url, path, shownWidth, shownHeight, nullptr);
    return {nullptr, 1, true};
}

}  // namespace

BundlePictures::Picture BundlePictures::named(const std::string& name, int shownWidth, int shownHeight)
{
    // Remote pictures are named by their address.
    if (name.find("://") != std::string::npos)
        return remotePicture(name, shownWidth, shownHeight);
    // Keyed by file, so a bundle folder set by a test is read afresh; a missing name once.
    static PictureMap pictures;
    ImageRef image = Image::named(name);
    const bool exists = image && image->exists();
    const std::string key = exists ? image->path() : "\n" + name;
    if (auto found = pictures.find(key); found != pictures.end())
        return found->second.picture();
    KeptPicture kept;
    if (exists) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(image->path().c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            kept = {std::unique_ptr<cairo_surface_t, SurfaceRelease>(surface), image->scale()};
        } else {
            cairo_surface_destroy(surface);
            debugLog("picture \"%s\" does not read as PNG\n", name.c_str());
        }
    } else {
        debugLog("picture \"%s\" is not in the bundle\n", name.c_str());
    }
    return pictures.emplace(key, std::move(kept)).first->second.picture();
}

void BundlePictures::prepareRemote(const std::string& url, const std::string& path, int shownWidth, int shownHeight,
                                   std::function<void(bool decoded)> done)
{
    // One that did not decode is tried again: the file under the address may be another now.
    KeptPicture* found = remotePictures().find(url);
    if (found && found->surface && !found->tooSmallFor(shownWidth, shownHeight)) {
        RunLoop::main().post([done = std::move(done)] { done(true); });
        return;
    }
    decodeOffLoop(url, path, shownWidth, shownHeight, std::move(done));
}

size_t BundlePictures::remoteBytes() { return remotePictures().bytes(); }

size_t BundlePictures::remoteDecodes() { return gRemoteDecodes; }

void BundlePictures::watchRemoteDecodesForTest(DecodeWatch watch)
{
    std::lock_guard lock(gDecodeWatchMutex);
    gDecodeWatch = std::move(watch);
}

bool BundlePictures::decodingRemote()
{
    forgetDroppedDecodes();
    return !pendingDecodes().empty();
}

}  // namespace platform
