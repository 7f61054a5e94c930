#include "platform/render/BundlePictures.h"

#include "platform/base/Log.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <map>

namespace platform {

BundlePictures::Picture BundlePictures::named(const std::string& name)
{
    // Keyed by file, so a bundle folder set by a test is read afresh; a missing name once.
    static std::map<std::string, Picture> pictures;
    ImageRef image = Image::named(name);
    const bool exists = image && image->exists();
    const std::string key = exists ? image->path() : "\n" + name;
    if (auto found = pictures.find(key); found != pictures.end())
        return found->second;
    Picture picture;
    if (exists) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(image->path().c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            picture = {surface, image->scale()};
        } else {
            cairo_surface_destroy(surface);
            debugLog("picture \"%s\" does not read as PNG\n", name.c_str());
        }
    } else {
        debugLog("picture \"%s\" is not in the bundle\n", name.c_str());
    }
    pictures.emplace(key, picture);
    return picture;
}

}  // namespace platform
