#pragma once

#include "platform/net/HttpTransfer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The process's one HTTP engine: a network thread driving all transfers together, reusing
// connections to the same host. Only http and https are fetched, redirects are followed as
// RedirectPolicy allows, and TLS peers are verified. A reply past its plan's ceiling ends the
// transfer as failed; a plan with a reply folder gets its reply in a new file there, which
// the caller owns once a whole reply arrived and which is removed otherwise (also when the
// transfer is cancelled). It never times a transfer out itself: it reports progress to the
// run loop and its caller decides, on the loop's clock, when a transfer has stalled.
//
// start and cancel are called on the run loop's thread; every callback runs there too, and
// none runs for a transfer after it was cancelled.
class CurlTransport {
public:
    using Id = std::uint64_t;
    struct Callbacks {
        std::function<void()> progress;                     // bytes moved (at most about once a second)
        std::function<void(HttpTransferResult&&)> done;     // the transfer ended, either way
    };

    static CurlTransport& shared();

    Id start(HttpTransferPlan plan, Callbacks callbacks);
    void cancel(Id id);

    // A transfer started and neither reported to its caller nor cancelled yet: its reply may
    // be on the way, or received and waiting for the run loop.
    struct LiveTransfer {
        Id id = 0;
        std::string url;
    };
    std::vector<LiveTransfer> liveTransfers() const;

    // One transfer on the calling thread, waiting for its end, its reply in memory; it gives up
    // after `stallLimit` without a byte moving, and after the deadline factor times that in all.
    static HttpTransferResult performBlocking(const HttpTransferPlan& plan, std::chrono::seconds stallLimit);

    struct Impl;

private:
    CurlTransport();
    ~CurlTransport();
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
