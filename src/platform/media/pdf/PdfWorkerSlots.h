#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace platform {

// The PDF workers alive in the whole program, at most kMaxLive: each may take a gigabyte at
// its limits, and a screen shows one document at a time. A document takes a slot for its
// worker and keeps it while the worker lives. One that needs a slot while all are taken ends
// the worker of another document between two requests (that document starts a fresh one when
// it next asks), or waits for a request under way to end.
class PdfWorkerSlots {
public:
    static constexpr int kMaxLive = 2;

    // A document's side: its worker ended when it is between requests.
    class Holder {
    public:
        // True when it had no request under way and its worker is now gone.
        virtual bool endIdleWorker() = 0;

    protected:
        ~Holder() = default;
    };

    static PdfWorkerSlots& shared();

    // Blocks until `holder` has a slot (at once when it has one); false when `stop` turns true
    // meanwhile (checked at each wake()).
    bool take(Holder* holder, const std::function<bool()>& stop);
    // The holder's worker has gone.
    void give(Holder* holder);
    // A request has ended, or a document waiting for a slot is going: the waiters look again.
    void wake();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Holder*> holders_;
};

}  // namespace platform
