#include "platform/web/PageLoad.h"

#include "platform/net/FormRequest.h"
#include "platform/web/PageCharset.h"
#include "platform/web/PagePictures.h"
#include "platform/web/WebAddress.h"

namespace platform {

namespace {

constexpr int kPageTag = 1;
constexpr int kStylesheetTag = 2;

}  // namespace

PageLoad::PageLoad(std::string address, Size viewport, WebImageCache& pictures, Callbacks callbacks)
    : address_(std::move(address)), viewport_(viewport), cache_(pictures), callbacks_(std::move(callbacks))
{
}

PageLoad::~PageLoad() { cancelAllRequests(); }

void PageLoad::start()
{
    auto request = FormRequest::get(this, address_);
    request->setTag(kPageTag);
    if (isWebAddress(address_))
        request->send();
    else
        request->refuse("not a web address: " + address_);
}

void PageLoad::handleRequest(FormRequest& request)
{
    if (request.tag() == kStylesheetTag) {
        if (request.succeeded() || request.failed()) stylesheetArrived(request);
        return;
    }
    if (request.sending()) {
        if (callbacks_.started) callbacks_.started();
    } else if (request.failed()) {
        if (callbacks_.failed) callbacks_.failed(request.errorText());
    } else if (request.succeeded()) {
        pageArrived(request);
    }
}

void PageLoad::pageArrived(FormRequest& request)
{
    finalAddress_ = request.finalUrl().empty() ? address_ : request.finalUrl();
    html_ = pageTextAsUtf8(request.responseData(), request.contentType());
    pictures_ = std::make_shared<PagePictures>(cache_);
    build();
}

void PageLoad::stylesheetArrived(FormRequest& request)
{
    // A stylesheet that cannot be had is skipped: the page lays out without it.
    const bool usable = request.succeeded();
    stylesheets_[request.url()] = usable ? pageTextAsUtf8(request.responseText(), request.contentType()) : "";
    if (--pendingStylesheets_ == 0) build();
}

void PageLoad::build()
{
    auto page = std::make_shared<HtmlPage>(html_, finalAddress_, stylesheets_, pictures_);
    const auto& missing = page->missingStylesheets();
    if (!missing.empty() && rounds_++ < kStylesheetRounds) {
        pendingStylesheets_ = missing.size();
        for (const std::string& address : missing) {
            auto request = FormRequest::get(this, address);
            request->setTag(kStylesheetTag);
            request->send();
        }
        return;
    }
    page->layout(viewport_);
    if (callbacks_.finished) callbacks_.finished(std::move(page));
}

}  // namespace platform
