#pragma once

#include "platform/gfx/Geometry.h"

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
class PagePictures {
public:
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

private:
    void arrived(const std::string& address, Size size);

    WebImageCache& cache_;
    std::shared_ptr<PageFetches> fetches_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::mutex mutex_;
    std::set<std::string> asked_;
    std::vector<std::string> wanted_;
    std::map<std::string, Size> sizes_;
    std::vector<std::uint64_t> tickets_;
    std::function<void()> arrived_;
};

}  // namespace platform
