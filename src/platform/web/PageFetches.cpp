/*
 * Throttles the transfers of each page through a State shared by weak pointers. It keeps a queue
 * of waiting starts and counts of running transfers and bytes taken, while a file-wide count and
 * list cover all pages. When a transfer finishes, its place is freed and its bytes are added, then
 * its own page and every listed page try to start more. Once a page's bytes are spent, its waiting
 * transfers are refused on a later run-loop pass.
 */
#include "platform/web/PageFetches.h"

#include "platform/base/RunLoop.h"

#include <deque>
#include <vector>

namespace platform {

struct PageFetches::State : std::enable_shared_from_this<State> {
    struct Waiting {
        Start start;
        std::function<void()> refused;
    };
    std::deque<Waiting> waiting;
    size_t running = 0;
    size_t bytes = 0;
    bool listed = false;   // among the waiting pages
    bool spent() const { return bytes >= kMostBytes; }
    void startWhatMay();
    void refuseWaiting();
    void finished(size_t took);
};

namespace {

// Transfers running across every page, held under kMostOverall.
size_t runningNow = 0;

// Pages with transfers waiting, in the order they asked.
std::vector<std::weak_ptr<PageFetches::State>>& waitingPages()
{
    // Never destroyed, so it is still there for a PageFetches destructor that runs late.
    static auto* pages = new std::vector<std::weak_ptr<PageFetches::State>>;
    return *pages;
}

void startWaitingPages()
{
    auto& pages = waitingPages();
    // A start may add pages: walk a copy.
    const auto snapshot = pages;
    pages.clear();
    for (const auto& page : snapshot)
        if (auto state = page.lock()) {
            state->listed = false;
            state->startWhatMay();
        }
}

}  // namespace

void PageFetches::State::startWhatMay()
{
    if (spent()) return refuseWaiting();
    while (!waiting.empty() && running < kMostAtOnce && runningNow < kMostOverall) {
        Waiting next = std::move(waiting.front());
        waiting.pop_front();
        ++running;
        ++runningNow;
        std::weak_ptr<State> self = weak_from_this();
        // The done flag lets the finish act once, even if it is called again. The weak pointer
        // makes a finish that arrives after the page is gone do nothing, since the destructor has
        // already given back its place.
        auto done = std::make_shared<bool>(false);
        auto finish = [self, done](size_t took) {
            if (*done) return;
            *done = true;
            if (auto state = self.lock()) state->finished(took);
        };
        // A start with nothing to run gives its place back at once and is charged no bytes.
        if (!next.start(finish)) finish(0);
    }
    // A page still waiting for a place is listed once, and tried again when any transfer ends.
    if (!waiting.empty() && !listed) {
        listed = true;
        waitingPages().push_back(weak_from_this());
    }
}

void PageFetches::State::refuseWaiting()
{
    std::weak_ptr<State> self = weak_from_this();
    for (auto& entry : waiting)
        RunLoop::main().post([self, refused = std::move(entry.refused)] {
            if (!self.expired() && refused) refused();
        });
    waiting.clear();
}

void PageFetches::State::finished(size_t took)
{
    --running;
    --runningNow;
    bytes += took;
    startWhatMay();
    startWaitingPages();
}

PageFetches::PageFetches() : state_(std::make_shared<State>()) {}

PageFetches::~PageFetches()
{
    // Its transfers are cancelled with their owners: their places go to other pages.
    runningNow -= state_->running;
    state_.reset();
    startWaitingPages();
}

void PageFetches::add(Start start, std::function<void()> refused)
{
    state_->waiting.push_back({std::move(start), std::move(refused)});
    state_->startWhatMay();
}

void PageFetches::charge(size_t bytes)
{
    state_->bytes += bytes;
    if (state_->spent()) state_->refuseWaiting();
}

size_t PageFetches::bytesLeft() const { return state_->spent() ? 0 : kMostBytes - state_->bytes; }

size_t PageFetches::runningOverall() { return runningNow; }

}  // namespace platform
