#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class WebImageCache;

// The pictures of one page (<img> and CSS backgrounds), by absolute address: each fetched once
// through the picture cache, its size known once it has arrived. Going away drops every
// arrival still to come, so a replaced page hears nothing more.
class PagePictures {
public:
    explicit PagePictures(WebImageCache& cache);
    ~PagePictures();
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // Starts fetching the picture unless it was asked for before; only web addresses are fetched.
    void want(const std::string& address);
    // Its size in pixels once it has arrived (a picture that could not be had has none).
    std::optional<Size> sizeOf(const std::string& address) const;
    // Runs after each picture that arrives.
    void setArrivalHandler(std::function<void()> handler) { arrived_ = std::move(handler); }

private:
    WebImageCache& cache_;
    std::set<std::string> asked_;
    std::map<std::string, Size> sizes_;
    std::vector<std::uint64_t> tickets_;
    std::function<void()> arrived_;
};

}  // namespace platform
