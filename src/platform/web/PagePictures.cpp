#include "platform/web/PagePictures.h"

#include "platform/net/WebImageCache.h"
#include "platform/web/WebAddress.h"

namespace platform {

PagePictures::PagePictures(WebImageCache& cache) : cache_(cache) {}

PagePictures::~PagePictures()
{
    for (auto ticket : tickets_) cache_.cancel(ticket);
}

void PagePictures::want(const std::string& address)
{
    if (address.empty() || !asked_.insert(address).second || !isWebAddress(address)) return;
    if (WebPictureRef picture = cache_.cachedPicture(address)) {
        sizes_[address] = {double(picture->width), double(picture->height)};
        return;
    }
    // The ticket is cancelled in the destructor, so the completion never outlives this object.
    tickets_.push_back(cache_.load(address, [this, address](const WebPictureRef& picture) {
        if (!picture) return;
        sizes_[address] = {double(picture->width), double(picture->height)};
        if (arrived_) arrived_();
    }));
}

std::optional<Size> PagePictures::sizeOf(const std::string& address) const
{
    auto found = sizes_.find(address);
    if (found == sizes_.end()) return std::nullopt;
    return found->second;
}

}  // namespace platform
