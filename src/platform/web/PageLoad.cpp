#include "platform/web/PageLoad.h"

#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/net/HttpText.h"
#include "platform/net/TimedTransfer.h"
#include "platform/net/TransferLimits.h"
#include "platform/web/PageCharset.h"
#include "platform/web/PagePictures.h"
#include "platform/web/WebAddress.h"

namespace platform {

PageLoad::PageLoad(std::string address, Size viewport, WebImageCache& pictures, Callbacks callbacks)
    : address_(std::move(address)), viewport_(viewport), cache_(pictures), callbacks_(std::move(callbacks))
{
}

PageLoad::~PageLoad()
{
    for (auto& transfer : transfers_) transfer->cancel();
}

void PageLoad::later(std::function<void()> report)
{
    RunLoop::main().post([alive = std::weak_ptr<int>(alive_), report = std::move(report)] {
        if (!alive.expired()) report();
    });
}

void PageLoad::start()
{
    later([this] {
        if (callbacks_.started) callbacks_.started();
    });
    if (!isWebAddress(address_)) {
        later([this] {
            if (callbacks_.failed) callbacks_.failed("not a web address: " + address_);
        });
        return;
    }
    fetch(address_, &PageLoad::pageArrived);
}

void PageLoad::fetch(const std::string& address, Arrival arrival)
{
    HttpTransferPlan plan;
    plan.method = HttpTransferPlan::Method::Get;
    plan.url = address;
    plan.maxReplyBytes = TransferLimits::kPageBytes;
    const RunLoop::Duration stall = seconds(FormRequest::kGetTimeoutSeconds);
    std::weak_ptr<int> alive = alive_;
    transfers_.push_back(TimedTransfer::start(
        std::move(plan), stall, FormRequest::kGetRetries,
        [this, alive, address, arrival](TimedTransfer::Outcome& outcome) {
            if (alive.expired()) return;
            auto& result = outcome.result;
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
    finalAddress_ = result.finalUrl.empty() ? address_ : result.finalUrl;
    html_ = pageTextAsUtf8(std::move(result.body), result.contentType);
    pictures_ = std::make_shared<PagePictures>(cache_);
    build();
}

void PageLoad::stylesheetArrived(const std::string& address, bool ok, HttpTransferResult& result)
{
    // A stylesheet that cannot be had is skipped: the page lays out without it.
    stylesheets_[address] = ok ? pageTextAsUtf8(std::move(result.body), result.contentType) : "";
    if (--pendingStylesheets_ == 0) build();
}

void PageLoad::build()
{
    const auto missing = rounds_ < kStylesheetRounds ? PageBuilder::Missing::Stop : PageBuilder::Missing::LayOut;
    // The builder belongs to this load, so its arrival may use it.
    builder_.build(HtmlPage::Source{html_, finalAddress_, stylesheets_, pictures_}, viewport_, missing,
                   [this](std::shared_ptr<HtmlPage> page) { built(std::move(page)); });
}

void PageLoad::built(std::shared_ptr<HtmlPage> page)
{
    if (page->failed()) return unreadable();
    const auto& missing = page->missingStylesheets();
    if (!missing.empty() && rounds_++ < kStylesheetRounds) {
        pendingStylesheets_ = missing.size();
        for (const std::string& address : missing) fetch(address, &PageLoad::stylesheetArrived);
        return;
    }
    if (callbacks_.finished) callbacks_.finished(std::move(page));
}

void PageLoad::unreadable()
{
    if (callbacks_.failed) callbacks_.failed("unreadable page");
}

}  // namespace platform
