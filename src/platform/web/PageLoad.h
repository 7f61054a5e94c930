#pragma once

#include "platform/net/RequestOwner.h"
#include "platform/ui/Geometry.h"
#include "platform/web/HtmlPage.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class WebImageCache;

// Loads one page: a plain GET of its address (no fields, no header), its text read in its
// declared charset, its linked stylesheets fetched before it is laid out (a failed one is
// skipped), then the page laid out at the viewport. Only http and https addresses are fetched;
// any other is refused without sending anything. Destroying the load cancels it: none of its
// callbacks runs afterwards.
class PageLoad : public RequestOwner {
public:
    struct Callbacks {
        std::function<void()> started;
        std::function<void(std::shared_ptr<HtmlPage>)> finished;
        std::function<void(const std::string& why)> failed;
    };

    // Stylesheets that @import others are parsed again for them, this many times at most.
    static constexpr int kStylesheetRounds = 4;

    PageLoad(std::string address, Size viewport, WebImageCache& pictures, Callbacks callbacks);
    ~PageLoad() override;

    // Sends the page request; the callbacks follow on later passes of the run loop.
    void start();
    const std::string& address() const { return address_; }

    void handleRequest(FormRequest& request) override;

private:
    void pageArrived(FormRequest& request);
    void stylesheetArrived(FormRequest& request);
    // Parses the page with the stylesheets so far: fetches those still missing, or finishes.
    void build();

    std::string address_;
    Size viewport_;
    WebImageCache& cache_;
    Callbacks callbacks_;
    std::string html_;
    std::string finalAddress_;
    HtmlPage::Stylesheets stylesheets_;
    std::shared_ptr<PagePictures> pictures_;
    size_t pendingStylesheets_ = 0;
    int rounds_ = 0;
};

}  // namespace platform
