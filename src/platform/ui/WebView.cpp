#include "platform/ui/WebView.h"

#include "platform/base/RunLoop.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/WebPageView.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PageBuilder.h"
#include "platform/web/PageLoad.h"
#include "platform/web/PagePictures.h"

namespace platform {

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(Rect frame) : View(frame), pageView_(make<WebPageView>()), relayout_(std::make_unique<PageBuilder>())
{
    setBackgroundColor(Color::white());
    pageView_->setFrame(Rect(0, 0, frame.width, frame.height));
    addSubview(pageView_);
    // The page view lives as long as this view, so it may call back into it.
    pageView_->setTapHandler([this](Point point) { linkTapped(point); });
}

WebView::~WebView()
{
    // Nothing of a load in progress, a layout or the page's pictures may call back.
    load_.reset();
    relayout_.reset();
    // The page view may hold the page a little longer than this view lives.
    if (page_) page_->pictures().setArrivalHandler({});
    page_.reset();
}

const ClassInfo& WebView::classInfo()
{
    static const ClassInfo info("WebView", &View::classInfo());
    return info;
}

void WebView::loadRequest(const std::string& address)
{
    if (WebViewDelegate* delegate = delegate_.get())
        if (!delegate->webViewShouldStartLoad(*this, address)) return;
    begin(address);
}

void WebView::stopLoading() { load_.reset(); }

void WebView::begin(const std::string& address)
{
    PageLoad::Callbacks callbacks;
    // The load belongs to this view and goes with it, so its callbacks may use it.
    callbacks.started = [this] {
        if (WebViewDelegate* delegate = delegate_.get()) delegate->webViewDidStartLoad(*this);
    };
    callbacks.finished = [this](std::shared_ptr<HtmlPage> page) {
        retireLoad();
        show(std::move(page));
        if (WebViewDelegate* delegate = delegate_.get()) delegate->webViewDidFinishLoad(*this);
    };
    callbacks.failed = [this](const std::string& why) {
        retireLoad();
        if (WebViewDelegate* delegate = delegate_.get()) delegate->webViewDidFailLoad(*this, why);
    };
    loadWidth_ = bounds().width;
    load_ = std::make_shared<PageLoad>(address, bounds().size(), WebImageCache::shared(), std::move(callbacks));
    load_->start();
}

void WebView::retireLoad()
{
    // Called from within the load: it goes once its call has returned.
    RunLoop::main().post([retired = std::move(load_)] {});
    load_.reset();
}

void WebView::show(std::shared_ptr<HtmlPage> page)
{
    relayout_->cancel();
    relayoutAgain_ = false;
    if (page_) page_->pictures().setArrivalHandler({});
    page_ = std::move(page);
    // The pictures belong to the page, which this view owns.
    page_->pictures().setArrivalHandler([this] { pictureArrived(); });
    // Laid out at the width the view had when the load began.
    laidOutWidth_ = loadWidth_;
    pageView_->setContentOffset({0, 0});
    pageView_->setPage(page_);
    if (laidOutWidth_ != bounds().width) layOutAgain();
}

void WebView::pictureArrived()
{
    if (!page_) return;
    // One with its place on the page shows now; one whose size the page waited for, once laid
    // out again.
    pageView_->setNeedsDisplay();
    layOutAgain();
}

void WebView::layOutAgain()
{
    if (relayout_->isBuilding()) {
        relayoutAgain_ = true;
        return;
    }
    const double width = bounds().width;
    // The builder belongs to this view, so its arrival may use it.
    relayout_->build(page_->source(), bounds().size(), PageBuilder::Missing::LayOut,
                     [this, width](std::shared_ptr<HtmlPage> page) { laidOutAgain(std::move(page), width); });
}

void WebView::laidOutAgain(std::shared_ptr<HtmlPage> page, double width)
{
    // A page the engine cannot lay out again (or was given up on) stays as it was.
    if (page && !page->failed()) {
        page_ = std::move(page);
        laidOutWidth_ = width;
        pageView_->setPage(page_);
    }
    if (relayoutAgain_ || laidOutWidth_ != bounds().width) {
        relayoutAgain_ = false;
        layOutAgain();
    }
}

void WebView::layoutSubviews()
{
    pageView_->setFrame(Rect(0, 0, width(), height()));
    // A layout under way is checked against the width when it arrives.
    if (page_ && laidOutWidth_ != width() && !relayout_->isBuilding()) layOutAgain();
}

void WebView::linkTapped(Point pagePoint)
{
    if (!page_) return;
    const std::string address = page_->linkAt(pagePoint);
    if (!address.empty()) loadRequest(address);
}

ScrollView& WebView::scrollView() const { return *pageView_; }

std::string WebView::pageAddress() const { return page_ ? page_->address() : std::string(); }

std::string WebView::displayText() const { return page_ ? page_->text() : std::string(); }

std::optional<Rect> WebView::rectOfText(std::string_view text) const
{
    if (!page_) return std::nullopt;
    auto found = page_->rectOfText(text);
    if (!found) return std::nullopt;
    const Point offset = pageView_->contentOffset();
    const Rect frame = pageView_->frame();
    return Rect(found->x - offset.x + frame.x, found->y - offset.y + frame.y, found->width, found->height);
}

}  // namespace platform
