#include "platform/render/BundlePictures.h"

#include "platform/base/Log.h"
#include "platform/net/WebImageCache.h"
#include "platform/render/PictureFile.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>

namespace platform {

namespace {

// Decoded remote pictures; a bounded few, as a list scrolls through many.
constexpr size_t kRemoteKept = 64;

// A kept picture owns its surface, so a cache frees what it holds when it is cleared and when
// it goes with the process.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct KeptPicture {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    double scale = 1;
    BundlePictures::Picture picture() const { return {surface.get(), scale}; }
};
using PictureMap = std::map<std::string, KeptPicture>;

// A remote picture drawn from the picture cache's file of its address. One not fetched yet is
// not remembered, so it shows once it arrives; one that does not decode is, and logged once.
BundlePictures::Picture remotePicture(const std::string& url)
{
    static PictureMap pictures;
    if (auto found = pictures.find(url); found != pictures.end())
        return found->second.picture();
    const std::string path = WebImageCache::shared().pathForUrl(url);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    KeptPicture kept{std::unique_ptr<cairo_surface_t, SurfaceRelease>(readPictureFile(path)), 1};
    if (!kept.surface)
        debugLog("picture of \"%s\" does not read as PNG or JPEG\n", url.c_str());
    if (pictures.size() >= kRemoteKept)
        pictures.clear();
    return pictures.emplace(url, std::move(kept)).first->second.picture();
}

}  // namespace

BundlePictures::Picture BundlePictures::named(const std::string& name)
{
    // Remote pictures are named by their address.
    if (name.find("://") != std::string::npos)
        return remotePicture(name);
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

}  // namespace platform
