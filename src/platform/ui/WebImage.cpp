#include "platform/ui/WebImage.h"

#include "platform/net/WebImageCache.h"
#include "platform/ui/BundlePictures.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace platform {

namespace {

// Where on a view a picture goes: an image view's image, or a button's background for a state.
constexpr int kImageSlot = -1;

using BindingKey = std::pair<const View*, int>;

// The binding each view slot waits for. A completion finds its own serial here or does nothing,
// so binding the slot again (or unbinding it) drops the earlier picture without asking the
// cache, which may have been replaced meanwhile (the shared one follows the data folder).
std::map<BindingKey, std::uint64_t>& bindings()
{
    static auto* map = new std::map<BindingKey, std::uint64_t>;
    return *map;
}

std::uint64_t nextSerial()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

bool isCurrent(const BindingKey& key, std::uint64_t serial)
{
    auto found = bindings().find(key);
    return found != bindings().end() && found->second == serial;
}

WebImageCache& cacheOr(WebImageCache* cache) { return cache ? *cache : WebImageCache::shared(); }

ImageRef placeholderImage(const std::string& name) { return name.empty() ? nullptr : Image::named(name); }

void bindSlot(View& view, int slot, const std::string& url, const std::string& placeholder, WebImageCache* given,
          const std::function<void(View&, ImageRef)>& show)
{
    const BindingKey key{&view, slot};
    bindings().erase(key);
    WebImageCache& cache = cacheOr(given);
    if (WebPictureRef picture = cache.cachedPicture(url)) {
        show(view, imageForPicture(*picture));
        return;
    }
    show(view, placeholderImage(placeholder));
    std::weak_ptr<Responder> weak = view.weak_from_this();
    if (weak.expired()) return;   // no owner to check later: the placeholder stays
    const std::uint64_t serial = nextSerial();
    bindings()[key] = serial;
    cache.load(url, [weak, key, serial, show](const WebPictureRef& picture) {
        if (!isCurrent(key, serial)) return;
        auto owner = weak.lock();
        if (!owner || !picture) {
            bindings().erase(key);
            return;
        }
        // Decoded off the run loop for the view's size before it is shown; one that does not
        // decode (over the pixel cap, damaged) leaves the placeholder.
        const View& view = static_cast<View&>(*owner);
        const double scale = MainScreen::scale();
        BundlePictures::prepareRemote(picture->url, picture->filePath,
                                      static_cast<int>(std::ceil(view.width() * scale)),
                                      static_cast<int>(std::ceil(view.height() * scale)),
                                      [weak, key, serial, show, picture](bool decoded) {
                                          if (!isCurrent(key, serial)) return;
                                          bindings().erase(key);
                                          auto shown = weak.lock();
                                          if (shown && decoded)
                                              show(static_cast<View&>(*shown), imageForPicture(*picture));
                                      });
    });
}

}  // namespace

void setImageWithURL(ImageView& view, const std::string& url, const std::string& placeholder, WebImageCache* cache)
{
    bindSlot(view, kImageSlot, url, placeholder, cache,
         [](View& target, ImageRef image) { static_cast<ImageView&>(target).setImage(std::move(image)); });
}

void setBackgroundImageWithURL(Button& button, const std::string& url, const std::string& placeholder,
                               unsigned state, WebImageCache* cache)
{
    bindSlot(button, static_cast<int>(state), url, placeholder, cache, [state](View& target, ImageRef image) {
        static_cast<Button&>(target).setBackgroundImage(std::move(image), state);
    });
}

void cancelImageLoad(View& view)
{
    auto& map = bindings();
    map.erase(map.lower_bound({&view, INT_MIN}), map.upper_bound({&view, INT_MAX}));
}

void prefetchImageURLs(const std::vector<std::string>& urls, WebImageCache* cache)
{
    for (const auto& url : urls)
        cacheOr(cache).prefetch(url);
}

ImageRef imageForPicture(const WebPicture& picture)
{
    return std::make_shared<Image>(picture.url, Size{static_cast<double>(picture.width),
                                                     static_cast<double>(picture.height)},
                                   1, picture.filePath);
}

}  // namespace platform
