#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/ImageProbe.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class PageFetches;
class WebImageCache;

// The pictures of one page (<img> and CSS backgrounds), by absolute address: each fetched once
// through the picture cache, its size known once it has arrived. Going away drops every
// arrival still to come, so a replaced page hears nothing more.
//
// The page asks for pictures and their sizes while it is parsed and laid out, which may be off
// the run loop: want() and sizeOf() are safe from any thread. Everything else, the fetches
// included, happens on the run loop.
//
// Its fetches are bounded by bytes (PageFetches), and what they decode by pixels: a small file
// may hold a picture of millions of pixels to inflate. Each picture takes the pixels it decodes,
// as its header says, from the page's kMostPixels when it is first drawn (those that show
// first take them first); one drawn past them shows as missing.
class PagePictures {
public:
    // As many as a page of small photos its bytes hold needs (5,000 of 480 x 360, 864
    // megapixels): ninety 12-megapixel photos, or some five seconds of a core of PNGs of the
    // largest size a decoder takes (bench/webview_bench's picture-bomb row).
    static constexpr long long kMostPixels = 1LL << 30;
    // The pixels a page's pictures may take: kMostPixels, unless a test lowered it so that
    // filling it costs a moment (0 gives kMostPixels back).
    static long long mostPixels();
    static void setMostPixelsForTests(long long pixels);

    // Its fetches take their turns among the page's transfers (a page of its own by default).
    explicit PagePictures(WebImageCache& cache, std::shared_ptr<PageFetches> fetches = nullptr);
    ~PagePictures();
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // Notes the picture as wanted unless it was asked for before; fetchWanted() fetches it.
    void want(const std::string& address);
    // Starts fetching the pictures wanted so far (only web addresses are fetched). A picture
    // the cache holds in memory has its size at once.
    void fetchWanted();
    // Its size in pixels once it has arrived (a picture that could not be had has none).
    std::optional<Size> sizeOf(const std::string& address) const;
    // Runs after each picture that arrives.
    void setArrivalHandler(std::function<void()> handler) { arrived_ = std::move(handler); }
    // Test hook: told of each picture as any page starts its transfer, in the order started.
    static void setStartedForTest(std::function<void(const std::string& address)> started);
    // Whether the picture (arrived), drawn over `shownWidth` × `shownHeight` device pixels, may
    // be decoded for that: the pixels its decoding takes (as its header says) come out of the
    // page's budget the first time, and what it takes more when it is drawn larger (a JPEG decoded
    // less shrunk); false when they no longer fit, and from then on.
    bool mayDecode(const std::string& address, int shownWidth, int shownHeight);

private:
    // What a picture took of the budget: the pixels of its largest decoding; refused, none.
    struct Grant {
        long long pixels = 0;
        bool refused = false;
    };
    void arrived(const std::string& address, const ImageInfo& header);

    WebImageCache& cache_;
    std::shared_ptr<PageFetches> fetches_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::mutex mutex_;
    std::set<std::string> asked_;
    std::vector<std::string> wanted_;
    std::map<std::string, ImageInfo> headers_;   // of the pictures arrived
    std::map<std::string, Grant> grants_;
    long long pixelsTaken_ = 0;
    std::vector<std::uint64_t> tickets_;
    std::function<void()> arrived_;
};

}  // namespace platform
