/*
 * Keeps track of one page's pictures, from the page asking for them to their sizes and decode
 * budget. want() records each new web address under the mutex, and fetchWanted() later drains that
 * list on the run loop. It takes sizes straight from the cache's memory or queues a transfer in
 * PageFetches, whose completion stores the picture's header and runs the arrival handler.
 * mayDecode() then charges each picture's decoded pixels against one budget per page, using those
 * headers. The alive_ token and the cancelled cache tickets keep late completions from reaching a
 * destroyed object.
 */
#include "platform/web/PagePictures.h"

#include "platform/gfx/ImageCodec.h"
#include "platform/net/WebImageCache.h"
#include "platform/web/PageFetches.h"
#include "platform/web/WebAddress.h"

#include <atomic>

namespace platform {

namespace {

// Zero or less means no test override, so mostPixels() falls back to kMostPixels.
std::atomic<long long> mostPixelsForTests{0};

std::function<void(const std::string&)>& startedForTest()
{
    // Allocated once and never destroyed, so the hook stays readable up to program exit.
    static auto* started = new std::function<void(const std::string&)>;
    return *started;
}

ImageInfo headerOf(const WebPicture& picture)
{
    return {picture.format, picture.width, picture.height, picture.interlaced};
}

}  // namespace

void PagePictures::setStartedForTest(std::function<void(const std::string& address)> started)
{
    // Shared by every page in the process; an empty function switches the hook off.
    startedForTest() = std::move(started);
}

long long PagePictures::mostPixels()
{
    const long long lowered = mostPixelsForTests.load();
    return lowered > 0 ? lowered : kMostPixels;
}

void PagePictures::setMostPixelsForTests(long long pixels) { mostPixelsForTests.store(pixels); }

PagePictures::PagePictures(WebImageCache& cache, std::shared_ptr<PageFetches> fetches)
    : cache_(cache), fetches_(fetches ? std::move(fetches) : std::make_shared<PageFetches>())
{
}

PagePictures::~PagePictures()
{
    // Cancelling every ticket handed out means no cache completion can call into this object
    // afterwards.
    for (auto ticket : tickets_) cache_.cancel(ticket);
}

void PagePictures::want(const std::string& address)
{
    std::lock_guard lock(mutex_);
    // The address is recorded in asked_ before the web check, so a refused address is never
    // checked or queued again; an empty one is not recorded at all.
    if (address.empty() || !asked_.insert(address).second || !isWebAddress(address)) return;
    wanted_.push_back(address);
}

void PagePictures::fetchWanted()
{
    std::vector<std::string> wanted;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets want() keep running from other threads while this list is
        // fetched.
        wanted.swap(wanted_);
    }
    for (const std::string& address : wanted) {
        if (WebPictureRef picture = cache_.cachedPicture(address)) {
            std::lock_guard lock(mutex_);
            // A picture already in memory gets its header at once, without a transfer or a call to
            // the arrival handler.
            headers_[address] = headerOf(*picture);
            continue;
        }
        // The ticket is cancelled in the destructor, so the completion never outlives this object.
        std::weak_ptr<int> alive = alive_;
        fetches_->add(
            [this, alive, address](PageFetches::Finish finish) {
                // Once this object is gone, the queued turn starts nothing and returns false.
                if (alive.expired()) return false;
                const WebImageCache::CountedCompletion arrival = [this, address, finish](const WebPictureRef& picture,
                                                                                         size_t failedBytes) {
                    // A picture cut off part-way took its bytes as well.
                    finish(picture ? picture->byteSize : failedBytes);
                    if (picture) arrived(address, headerOf(*picture));
                };
                if (startedForTest()) startedForTest()(address);
                tickets_.push_back(cache_.load(address, arrival));
                return true;
            },
            nullptr);   // a picture that cannot be had has no size
    }
}

void PagePictures::arrived(const std::string& address, const ImageInfo& header)
{
    {
        std::lock_guard lock(mutex_);
        headers_[address] = header;
    }
    if (arrived_) arrived_();
}

bool PagePictures::mayDecode(const std::string& address, int shownWidth, int shownHeight)
{
    std::lock_guard lock(mutex_);
    const auto header = headers_.find(address);
    // A picture with no header (not arrived, or could not be had) is never decoded.
    if (header == headers_.end()) return false;
    Grant& grant = grants_[address];
    if (grant.refused) return false;
    // Priced with no bound of the decoder's own past the size shown: at most what it decodes.
    const PictureFit fit{shownWidth, shownHeight};
    const long long pixels = picturePixelsToDecode(header->second, fit);
    if (pixels <= grant.pixels) return true;
    // Compares the extra pixels with what is left instead of adding, which avoids overflow: with a
    // budget of 100, 90 taken and a grant of 0, asking for 20 gives 20 > 10, and the picture is
    // refused for good.
    if (pixels - grant.pixels > mostPixels() - pixelsTaken_) {
        grant.refused = true;
        return false;
    }
    // Only the increase is charged: a grant of 1,000,000 drawn again needing 4,000,000 takes
    // 3,000,000 more.
    pixelsTaken_ += pixels - grant.pixels;
    grant.pixels = pixels;
    return true;
}

std::optional<Size> PagePictures::sizeOf(const std::string& address) const
{
    std::lock_guard lock(mutex_);
    auto found = headers_.find(address);
    if (found == headers_.end()) return std::nullopt;
    // Header dimensions, not the size shown on the page.
    return Size{double(found->second.width), double(found->second.height)};
}

}  // namespace platform
