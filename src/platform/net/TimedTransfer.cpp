/*
 * Runs one HTTP exchange through CurlTransport and guards each attempt with two run-loop timers. A
 * stall timer is pushed forward on every progress report, and a fixed deadline is set at
 * kDeadlineFactor times the stall limit. When either fires, the transfer is cancelled, and a fresh
 * attempt of the same plan starts while retries remain; otherwise the outcome is a time-out. The
 * object holds itself in self_ from start until finish or cancel, and every callback and timer
 * captures only a weak pointer.
 */
#include "platform/net/TimedTransfer.h"

#include "platform/net/TransferLimits.h"

namespace platform {

std::shared_ptr<TimedTransfer> TimedTransfer::start(HttpTransferPlan plan, RunLoop::Duration stallLimit,
                                                    int retriesOnTimeout, Done done)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<TimedTransfer> transfer(new TimedTransfer());
    transfer->plan_ = std::move(plan);
    transfer->stallLimit_ = stallLimit;
    transfer->retriesLeft_ = retriesOnTimeout;
    transfer->done_ = std::move(done);
    transfer->self_ = transfer;
    transfer->beginAttempt();
    return transfer;
}

void TimedTransfer::beginAttempt()
{
    // Counts the first attempt too.
    ++attempts_;
    std::weak_ptr<TimedTransfer> weak = weak_from_this();
    CurlTransport::Callbacks callbacks;
    callbacks.progress = [weak] {
        if (auto self = weak.lock()) self->onProgress();
    };
    callbacks.done = [weak](HttpTransferResult&& result) {
        auto self = weak.lock();
        if (!self) return;
        // The transport has finished this id, so stopWatching must not cancel it.
        self->transfer_ = 0;
        self->finish(Outcome{std::move(result), false});
    };
    transfer_ = CurlTransport::shared().start(plan_, std::move(callbacks));
    auto timeout = [weak](Timer&) {
        if (auto self = weak.lock()) self->onTimeout();
    };
    timer_ = Timer::schedule(stallLimit_, false, nullptr, timeout);
    // Example: a 30-second stall limit gives a 120-second deadline, counted from the start of the
    // attempt and not moved by progress.
    deadline_ = Timer::schedule(stallLimit_ * TransferLimits::kDeadlineFactor, false, nullptr, timeout);
}

void TimedTransfer::onProgress()
{
    ++progressReports_;
    // Only the stall timer moves; the deadline stays where it was set.
    if (timer_) timer_->setFireDate(RunLoop::main().now() + stallLimit_);
}

void TimedTransfer::onTimeout()
{
    stopTimers();
    if (transfer_) CurlTransport::shared().cancel(transfer_);
    transfer_ = 0;
    // Example: with retriesOnTimeout 2 there are at most three attempts before a time-out is
    // reported.
    if (retriesLeft_ > 0) {
        --retriesLeft_;
        beginAttempt();
        return;
    }
    Outcome outcome;
    outcome.timedOut = true;
    outcome.result.error = "timed out";
    finish(std::move(outcome));
}

void TimedTransfer::stopTimers()
{
    for (auto* timer : {&timer_, &deadline_}) {
        if (*timer) (*timer)->invalidate();
        timer->reset();
    }
}

void TimedTransfer::stopWatching()
{
    stopTimers();
    if (transfer_) CurlTransport::shared().cancel(transfer_);
    transfer_ = 0;
}

void TimedTransfer::finish(Outcome outcome)
{
    stopWatching();
    // `keep` holds the object until `done` returns, since self_ may have been its only owner.
    auto keep = std::move(self_);
    auto done = std::move(done_);
    // Once cleared, a later finish or cancel finds nothing to call.
    done_ = nullptr;
    if (done) done(outcome);
}

void TimedTransfer::cancel()
{
    stopWatching();
    done_ = nullptr;
    self_.reset();   // the caller holds its own reference while it calls this
}

}  // namespace platform
