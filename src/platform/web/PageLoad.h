#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PageFetches;
class TimedTransfer;
class WebImageCache;
struct HttpTransferResult;

// Loads one page: a plain GET of its address (no fields, no header; the downloads' time-outs and
// retries, on the one network thread; a page or stylesheet past the ceiling of pages fails as
// one that never came), its text read in its
// declared charset, its linked stylesheets fetched before it is laid out (a failed one is
// skipped; they and the page's pictures take their turns and share the page's bytes,
// PageFetches), then the page laid out at the viewport off the run loop (PageBuilder): the load
// goes on until its page has arrived laid out. Only http and https addresses are fetched;
// any other is refused without sending anything. Destroying the load cancels it: none of its
// callbacks runs afterwards.
class PageLoad {
public:
    struct Callbacks {
        std::function<void()> started;
        std::function<void(std::shared_ptr<HtmlPage>)> finished;
        std::function<void(const std::string& why)> failed;
    };

    // Stylesheets that @import others are parsed again for them, this many times at most.
    static constexpr int kStylesheetRounds = 4;

    PageLoad(std::string address, Size viewport, WebImageCache& pictures, Callbacks callbacks);
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    // Sends the page request; the callbacks follow on later passes of the run loop.
    void start();
    const std::string& address() const { return address_; }

private:
    using Arrival = void (PageLoad::*)(const std::string& address, bool ok, HttpTransferResult& result);
    // GETs the address, taking at most `mostBytes`; the arrival runs on the run loop unless
    // this load has gone, and so does `finish` with the bytes taken.
    void fetch(const std::string& address, Arrival arrival, size_t mostBytes, std::function<void(size_t)> finish);
    // A stylesheet, in its turn among the page's transfers.
    void fetchStylesheet(const std::string& address);
    // Reports on a later pass of the run loop, unless this load has gone.
    void later(std::function<void()> report);
    void pageArrived(const std::string& address, bool ok, HttpTransferResult& result);
    void stylesheetArrived(const std::string& address, bool ok, HttpTransferResult& result);
    // Parses the page with the stylesheets so far: fetches those still missing, or finishes
    // once it is laid out.
    void build();
    void built(std::shared_ptr<HtmlPage> page);
    // The engine could not read the page: the load fails as for a page that never came.
    void unreadable();

    std::string address_;
    Size viewport_;
    WebImageCache& cache_;
    Callbacks callbacks_;
    std::string html_;
    std::string finalAddress_;
    HtmlPage::Stylesheets stylesheets_;
    std::shared_ptr<PageFetches> fetches_;
    std::shared_ptr<PagePictures> pictures_;
    std::vector<std::shared_ptr<TimedTransfer>> transfers_;
    PageBuilder builder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    size_t pendingStylesheets_ = 0;
    int rounds_ = 0;
};

}  // namespace platform
