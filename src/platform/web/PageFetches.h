#pragma once

#include "platform/net/TransferLimits.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// The transfers of one page (its stylesheets and pictures). A page asks for all of them at once
// and each body is held whole until it is used, so a small page listing hundreds of large
// pictures or stylesheets would take gigabytes: at most kMostAtOnce of a page's transfers run
// at once and kMostOverall of all pages', and a page pulls at most kMostBytes in all (itself
// included). Past that, the transfers still to start fail as a transport failure does.
// Run loop thread only.
class PageFetches {
public:
    static constexpr size_t kMostAtOnce = 6;
    static constexpr size_t kMostOverall = 12;
    static constexpr size_t kMostBytes = 64 * TransferLimits::kMegabyte;

    // Called once when the transfer ends, with the bytes it took.
    using Finish = std::function<void(size_t bytes)>;
    // Starts the transfer, which calls the finish it is given; false when there was nothing
    // to start after all (its owner has gone).
    using Start = std::function<bool(Finish finish)>;

    PageFetches();
    ~PageFetches();
    PageFetches(const PageFetches&) = delete;
    PageFetches& operator=(const PageFetches&) = delete;

    // Starts the transfer when a place is free; `refused` runs instead, on a later pass of the
    // run loop, when the page's bytes are spent before it could start.
    void add(Start start, std::function<void()> refused);
    // Bytes the page took another way (the page itself).
    void charge(size_t bytes);
    // What the page may still pull.
    size_t bytesLeft() const;

    // Transfers of every page running now (tests).
    static size_t runningOverall();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
