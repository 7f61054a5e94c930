#pragma once

#include "platform/base/RunLoop.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpTransfer.h"

#include <functional>
#include <memory>

namespace platform {

// One exchange watched on the run loop's clock: it times out after a span without progress,
// or when it has lasted TransferLimits::kDeadlineFactor times that span however steadily bytes
// came (so a test reaches either by advancing its clock), and may start again from scratch a
// number of times when it does. It keeps itself alive until it has reported or was
// cancelled; run loop thread only.
class TimedTransfer : public std::enable_shared_from_this<TimedTransfer> {
public:
    struct Outcome {
        HttpTransferResult result;
        bool timedOut = false;
    };
    using Done = std::function<void(Outcome&)>;

    static std::shared_ptr<TimedTransfer> start(HttpTransferPlan plan, RunLoop::Duration stallLimit,
                                                int retriesOnTimeout, Done done);
    // Stops it at once; `done` never runs afterwards.
    void cancel();

    int attempts() const { return attempts_; }
    // Progress reports the transport delivered so far (all attempts).
    int progressReports() const { return progressReports_; }

private:
    TimedTransfer() = default;
    void beginAttempt();
    void onProgress();
    void onTimeout();
    void finish(Outcome outcome);
    void stopTimers();
    void stopWatching();

    HttpTransferPlan plan_;
    RunLoop::Duration stallLimit_{};
    int retriesLeft_ = 0;
    int attempts_ = 0;
    int progressReports_ = 0;
    Done done_;
    CurlTransport::Id transfer_ = 0;
    std::shared_ptr<Timer> timer_;
    std::shared_ptr<Timer> deadline_;
    std::shared_ptr<TimedTransfer> self_;
};

}  // namespace platform
