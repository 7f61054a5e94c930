/*
 * Loads one web page: it fetches the HTML, builds it, fetches the stylesheets the build reports
 * missing and builds again, for up to kStylesheetRounds rounds. The page's own transfer is charged
 * to its PageFetches directly. Stylesheets and, through PagePictures, pictures go through that
 * same PageFetches and share its limits. Reports posted through later are dropped once alive_ has
 * expired, and the destructor cancels every transfer still held.
 */
#include "platform/web/PageLoad.h"

#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/net/HttpText.h"
#include "platform/net/TimedTransfer.h"
#include "platform/net/TransferLimits.h"
#include "platform/web/PageCharset.h"
#include "platform/web/PageFetches.h"
#include "platform/web/PagePictures.h"
#include "platform/web/WebAddress.h"

#include <algorithm>

namespace platform {

PageLoad::PageLoad(std::string address, Size viewport, WebImageCache& pictures, Callbacks callbacks)
    : address_(std::move(address)), viewport_(viewport), cache_(pictures), callbacks_(std::move(callbacks)),
      fetches_(std::make_shared<PageFetches>())
{
}

PageLoad::~PageLoad()
{
    for (auto& transfer : transfers_) transfer->cancel();
}

void PageLoad::later(std::function<void()> report)
{
    // The weak copy of alive_ lets a posted report be dropped if this load was destroyed before
    // the run loop reached it.
    RunLoop::main().post([alive = std::weak_ptr<int>(alive_), report = std::move(report)] {
        if (!alive.expired()) report();
    });
}

void PageLoad::start()
{
    // Posted, so started reaches the caller only after start has returned.
    later([this] {
        if (callbacks_.started) callbacks_.started();
    });
    if (!isWebAddress(address_)) {
        later([this] {
            if (callbacks_.failed) callbacks_.failed("not a web address: " + address_);
        });
        return;
    }
    fetch(address_, &PageLoad::pageArrived, TransferLimits::kPageBytes,
          [fetches = fetches_](size_t bytes) { fetches->charge(bytes); });
}

void PageLoad::fetch(const std::string& address, Arrival arrival, size_t mostBytes, std::function<void(size_t)> finish)
{
    HttpTransferPlan plan;
    plan.method = HttpTransferPlan::Method::Get;
    plan.url = address;
    plan.maxReplyBytes = mostBytes;
    const RunLoop::Duration stall = seconds(FormRequest::kGetTimeoutSeconds);
    std::weak_ptr<int> alive = alive_;
    transfers_.push_back(TimedTransfer::start(
        std::move(plan), stall, FormRequest::kGetRetries,
        [this, alive, address, arrival, mostBytes, finish](TimedTransfer::Outcome& outcome) {
            auto& result = outcome.result;
            // A reply cut at its ceiling took that much.
            finish(result.pastCeiling ? std::max(result.body.size(), mostBytes) : result.body.size());
            if (alive.expired()) return;
            const bool ok = !outcome.timedOut && result.completed && result.error.empty() &&
                            isSuccessStatus(result.status);
            (this->*arrival)(address, ok, result);
        }));
}

void PageLoad::pageArrived(const std::string&, bool ok, HttpTransferResult& result)
{
    if (!ok) {
        const std::string why = result.error.empty() ? "HTTP status " + std::to_string(result.status) : result.error;
        if (callbacks_.failed) callbacks_.failed(why);
        return;
    }
    // Relative addresses in the page resolve against the address after any redirects, when the
    // transfer reports one.
    finalAddress_ = result.finalUrl.empty() ? address_ : result.finalUrl;
    html_ = pageTextAsUtf8(std::move(result.body), result.contentType);
    // The pictures share this load's fetches, so they draw on the same places and byte budget as
    // the stylesheets.
    pictures_ = std::make_shared<PagePictures>(cache_, fetches_);
    build();
}

void PageLoad::fetchStylesheet(const std::string& address)
{
    std::weak_ptr<int> alive = alive_;
    fetches_->add(
        [this, alive, address](PageFetches::Finish finish) {
            // False tells PageFetches that nothing started, so it frees the place at once.
            if (alive.expired()) return false;
            // A sheet takes no more than the page may still pull.
            const size_t most = std::min(TransferLimits::kPageBytes, fetches_->bytesLeft());
            fetch(address, &PageLoad::stylesheetArrived, most, std::move(finish));
            return true;
        },
        [this, alive, address] {
            if (alive.expired()) return;
            HttpTransferResult refused;
            refused.error = "the page's transfers are spent";
            // A refused sheet goes through stylesheetArrived as a failure, so the pending count
            // still reaches zero and the build still runs.
            stylesheetArrived(address, false, refused);
        });
}

void PageLoad::stylesheetArrived(const std::string& address, bool ok, HttpTransferResult& result)
{
    // A stylesheet that cannot be had is skipped: the page lays out without it. One that came
    // is read in its charset by the engine, off the run loop.
    stylesheets_[address] = ok ? PageStylesheet::fetched(std::move(result.body), std::move(result.contentType))
                               : PageStylesheet();
    // The build waits until every sheet of the round has arrived or failed.
    if (--pendingStylesheets_ == 0) build();
}

void PageLoad::build()
{
    // Until kStylesheetRounds rounds are used, the builder stops and reports the missing sheets;
    // after that it lays out without them.
    const auto missing = rounds_ < kStylesheetRounds ? PageBuilder::Missing::Stop : PageBuilder::Missing::LayOut;
    // The builder belongs to this load, so its arrival may use it. The sheets are shared with
    // the build, not copied.
    builder_.build(HtmlPage::Source{html_, finalAddress_, stylesheets_, pictures_}, viewport_, missing,
                   [this](std::shared_ptr<HtmlPage> page) { built(std::move(page)); });
}

void PageLoad::built(std::shared_ptr<HtmlPage> page)
{
    // A page the engine was given up on fails as one it could not read.
    if (!page || page->failed()) return unreadable();
    const auto& missing = page->missingStylesheets();
    // Once rounds_ reaches kStylesheetRounds, the page is reported finished even with sheets still
    // missing.
    if (!missing.empty() && rounds_++ < kStylesheetRounds) {
        // Set before any fetch starts, because each sheet that arrives or is refused counts down
        // from it.
        pendingStylesheets_ = missing.size();
        for (const std::string& address : missing) fetchStylesheet(address);
        return;
    }
    if (callbacks_.finished) callbacks_.finished(std::move(page));
}

void PageLoad::unreadable()
{
    if (callbacks_.failed) callbacks_.failed("unreadable page");
}

}  // namespace platform
