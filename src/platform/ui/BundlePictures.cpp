#include "platform/ui/BundlePictures.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/net/WebImageCache.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/Image.h"

#include <cairo.h>

#include <filesystem>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>

namespace platform {

namespace {

// A kept picture owns its surface, so a cache frees what it holds when it is cleared and when
// it goes with the process.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct KeptPicture {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    double scale = 1;
    BundlePictures::Picture picture() const { return {surface.get(), scale}; }
    size_t bytes() const
    {
        if (!surface) return 0;
        return static_cast<size_t>(cairo_image_surface_get_stride(surface.get())) *
               static_cast<size_t>(cairo_image_surface_get_height(surface.get()));
    }
    // Decoded smaller than the file and now wanted larger than that.
    bool tooSmallFor(int width, int height) const
    {
        return surface && scale < 1 &&
               (cairo_image_surface_get_width(surface.get()) < width ||
                cairo_image_surface_get_height(surface.get()) < height);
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

    const KeptPicture& keep(const std::string& url, KeptPicture kept)
    {
        if (auto found = byUrl_.find(url); found != byUrl_.end()) drop(found->second);
        bytes_ += kept.bytes();
        recent_.emplace_front(url, std::move(kept));
        byUrl_[url] = recent_.begin();
        // The newest stays whatever its size: it is about to be drawn.
        while (recent_.size() > 1 &&
               (bytes_ > BundlePictures::kRemoteBytes || recent_.size() > BundlePictures::kRemoteKept))
            drop(std::prev(recent_.end()));
        return recent_.front().second;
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

// The picture of the file, decoded for the size shown; logged when it does not read.
KeptPicture decodeRemote(const std::string& url, const std::string& path, int shownWidth, int shownHeight)
{
    PictureFit fit{shownWidth, shownHeight};
    KeptPicture kept{std::unique_ptr<cairo_surface_t, SurfaceRelease>(readPictureFile(path, false, &fit)),
                     1.0 / fit.divisor};
    if (!kept.surface)
        debugLog("picture of \"%s\" does not read as PNG or JPEG within the pixel cap\n", url.c_str());
    return kept;
}

// A remote picture drawn from the picture cache's file of its address. One not fetched yet is
// not remembered, so it shows once it arrives; one that does not decode (or is over the pixel
// cap) is, and logged once.
BundlePictures::Picture remotePicture(const std::string& url, int shownWidth, int shownHeight)
{
    KeptPicture* found = remotePictures().find(url);
    if (found && !found->tooSmallFor(shownWidth, shownHeight))
        return found->picture();
    const std::string path = WebImageCache::shared().pathForUrl(url);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return remotePictures().keep(url, decodeRemote(url, path, shownWidth, shownHeight)).picture();
}

SerialQueue& decodingQueue()
{
    static auto* queue = new SerialQueue;
    return *queue;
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
    decodingQueue().async([url, path, shownWidth, shownHeight, done = std::move(done)] {
        auto kept = std::make_shared<KeptPicture>(decodeRemote(url, path, shownWidth, shownHeight));
        RunLoop::main().post([url, kept, done] {
            const bool decoded = kept->surface != nullptr;
            remotePictures().keep(url, std::move(*kept));
            done(decoded);
        });
    });
}

size_t BundlePictures::remoteBytes() { return remotePictures().bytes(); }

}  // namespace platform
