#include "inclass/ReaderViewController.h"

#include "inclass/DocumentPageBar.h"
#include "inclass/DocumentToolbar.h"
#include "inclass/PaintViewController.h"
#include "inclass/ReaderPageView.h"
#include "inclass/ReaderViewControllerDelegate.h"
#include "platform/base/Log.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UrlOpener.h"
#include "platform/device/Application.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/ZoomScrollView.h"

#include <cmath>

using namespace platform;

std::shared_ptr<ReaderViewController> ReaderViewController::create(std::shared_ptr<PdfDocument> document)
{
    if (!document) return nullptr;
    return make<ReaderViewController>(std::move(document));
}

ReaderViewController::ReaderViewController(std::shared_ptr<PdfDocument> document) : document_(std::move(document))
{
    scrollViewOutset_ = MainScreen::isPhone() ? 4.0 : 8.0;
}

ReaderViewController::~ReaderViewController() { NoticeCenter::shared().removeObserver(this); }

const ClassInfo& ReaderViewController::classInfo()
{
    static const ClassInfo info("ReaderViewController", &ViewController::classInfo());
    return info;
}

// The page on screen is kept when the application leaves or quits.
void ReaderViewController::load()
{
    for (const char* notice : {Application::kWillResignActiveNotice, Application::kWillTerminateNotice})
        NoticeCenter::shared().addObserver(this, notice, [this](const Notice&) { document_->archive(); });
}

void ReaderViewController::setDelegate(ReaderViewControllerDelegate* delegate) { delegate_ = delegate; }

ReaderPageView* ReaderViewController::pageView(int page) const
{
    auto found = contentViews_.find(page);
    return found == contentViews_.end() ? nullptr : found->second.get();
}

// ---- building ----

void ReaderViewController::viewDidLoad()
{
    View* root = view();
    root->setBackgroundColor(Color::rgb(128, 128, 128));
    Rect bounds = root->bounds();
    theScrollView_ = make<ScrollView>(Rect{-scrollViewOutset_, 0, bounds.width + 2 * scrollViewOutset_, bounds.height});
    theScrollView_->setPagingEnabled(true);
    theScrollView_->setShowsHorizontalScrollIndicator(false);
    theScrollView_->setShowsVerticalScrollIndicator(false);
    theScrollView_->setScrollsToTop(false);
    theScrollView_->setDelaysContentTouches(false);
    theScrollView_->setAutoresizingMask(FlexibleSize);
    theScrollView_->setBackgroundColor(Color::clear());
    theScrollView_->setDelegate(this);
    root->addSubview(theScrollView_);

    maximumPage_ = document_->pageCount();
    // Made for the screen but never placed: nothing on screen reaches their actions.
    documentToolbar_ = make<DocumentToolbar>(bounds, this);
    pageBar_ = make<DocumentPageBar>(bounds, maximumPage_, this);

    // On the paging area, not on the screen's view: a tap on the whiteboard is a stroke.
    std::weak_ptr<Responder> weak = weak_from_this();
    auto alive = [weak] { return weak.lock() != nullptr; };
    TapGesture* doubleTapGesture = theScrollView_->addTapGesture([this, alive](View&) { if (alive()) doubleTap(); }, 2);
    TapGesture* single = theScrollView_->addTapGesture([this, alive](View& v) {
        if (!alive()) return;
        for (auto& g : v.tapGestures())
            if (g->numberOfTaps() == 1 && g->numberOfTouches() == 1) singleTap(g->screenLocation());
    });
    single->requireToFail(doubleTapGesture);
    theScrollView_->addTwoFingerTapGesture([this, alive](View&) { if (alive()) twoFingerDoubleTap(); }, 2);

    auto backButton = make<Button>(Rect{0, 0, 40, 40});
    backButton->setImageNamed("navi_back");
    backButton->addAction(TouchUpInside, [this, alive](Control&) { if (alive()) backViewController(); });
    navigationItem().setLeftButton(BarButton::custom(backButton));

    // Kept its distance from the right edge as the screen turns.
    openBtn_ = make<Button>(Rect{MainScreen::width() - kSwitchFromRight, 30, 32, 32});
    openBtn_->setImageNamed("switch_btn");
    openBtn_->setAutoresizingMask(FlexibleLeftMargin);
    openBtn_->addTarget(this, &ReaderViewController::paintViewDisapperence, TouchUpInside);
    root->addSubview(openBtn_);

    scheduleHide(kFirstHide);
}

// ---- appearing ----

void ReaderViewController::viewWillAppear(bool)
{
    if (BoardStack* stack = navigationController()) {
        if (NaviBar* bar = stack->naviBar()) bar->setBackgroundImage(Image::named("navi_bg"));
        stack->setNaviBarHidden(false, true);
    }
    startSendPageNoTimer();
}

void ReaderViewController::viewDidAppear(bool)
{
    if (theScrollView_->contentSize().width > 0) return;
    std::weak_ptr<Responder> weak = weak_from_this();
    RunLoop::main().post([this, weak] {
        if (weak.lock() && theScrollView_->contentSize().width <= 0) showDocument();
    });
}

void ReaderViewController::viewWillDisappear(bool)
{
    if (sendPageNoTimer_) sendPageNoTimer_->invalidate();
    sendPageNoTimer_.reset();
}

void ReaderViewController::viewDidLayoutSubviews()
{
    Size size = theScrollView_->bounds().size();
    if (size == laidOutSize_) return;
    laidOutSize_ = size;
    layoutPages();
}

void ReaderViewController::showDocument()
{
    Size size = theScrollView_->bounds().size();
    theScrollView_->setContentSize({size.width * maximumPage_, size.height});
    showDocumentPage(document_->pageNumber());
    document_->setLastOpen(RunLoop::main().wallNow());
}

// ---- pages ----

void ReaderViewController::layoutPages()
{
    Size size = theScrollView_->bounds().size();
    if (theScrollView_->contentSize().width > 0) theScrollView_->setContentSize({size.width * maximumPage_, size.height});
    for (auto& [page, pageView] : contentViews_) zoomOf(*pageView).removeFromSuperview();
    contentViews_.clear();
    if (currentPage_ > 0) {
        theScrollView_->setContentOffset({size.width * (currentPage_ - 1), 0});
        updatePageViews();
    }
}

// The page on screen and its neighbours have views; the rest are dropped.
void ReaderViewController::updatePageViews()
{
    Size size = theScrollView_->bounds().size();
    for (auto it = contentViews_.begin(); it != contentViews_.end();) {
        if (std::abs(it->first - currentPage_) > 1) {
            zoomOf(*it->second).removeFromSuperview();
            it = contentViews_.erase(it);
        } else {
            ++it;
        }
    }
    for (int page = std::max(minimumPage_, currentPage_ - 1); page <= std::min(maximumPage_, currentPage_ + 1); ++page) {
        if (contentViews_.count(page)) continue;
        Rect frame{size.width * (page - 1) + scrollViewOutset_, 0, size.width - 2 * scrollViewOutset_, size.height};
        // Each page zooms in a scroll view of its own, as a photo does.
        auto zoom = make<ZoomScrollView>(frame);
        zoom->setShowsHorizontalScrollIndicator(false);
        zoom->setShowsVerticalScrollIndicator(false);
        zoom->setBackgroundColor(Color::clear());
        auto pageView = make<ReaderPageView>(Rect{0, 0, frame.width, frame.height}, document_, page);
        zoom->setZoomedView(pageView);
        theScrollView_->addSubview(zoom);
        contentViews_[page] = pageView;
    }
}

void ReaderViewController::showDocumentPage(int page)
{
    if (page == currentPage_ || page < minimumPage_ || page > maximumPage_) return;
    currentPage_ = page;
    document_->setPageNumber(page);
    double x = theScrollView_->bounds().width * (page - 1);
    if (theScrollView_->contentOffset().x != x) theScrollView_->setContentOffset({x, 0});
    updatePageViews();
    resetOtherZooms();
}

void ReaderViewController::handleScrollViewDidEnd(ScrollView& scrollView)
{
    double width = scrollView.bounds().width;
    if (width <= 0) return;
    int page = static_cast<int>(scrollView.contentOffset().x / width) + 1;
    if (page == currentPage_) return;
    currentPage_ = page;
    document_->setPageNumber(page);
    updatePageViews();
    resetOtherZooms();
    if (ReaderViewControllerDelegate* delegate = delegate_.get()) delegate->showCurrentPage(page, false);
}

void ReaderViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) { handleScrollViewDidEnd(scrollView); }
void ReaderViewController::scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { handleScrollViewDidEnd(scrollView); }

void ReaderViewController::scrollToPage(int page)
{
    if (page < minimumPage_ || page > maximumPage_) return;
    theScrollView_->setContentOffset({theScrollView_->bounds().width * (page - 1), 0}, true);
}

// ---- page reports ----

void ReaderViewController::startSendPageNoTimer()
{
    if (sendPageNoTimer_) return;
    std::weak_ptr<Responder> weak = weak_from_this();
    sendPageNoTimer_ = scheduleTimer(kReportInterval, true, [this, weak](Timer&) {
        if (weak.lock()) sendPageNo();
    });
    sendPageNoTimer_->fire();
}

bool ReaderViewController::isCurrentViewControllerVisible() const { return isVisible(); }

void ReaderViewController::sendPageNo()
{
    if (!isCurrentViewControllerVisible()) return;
    if (ReaderViewControllerDelegate* delegate = delegate_.get()) delegate->showCurrentPage(document_->pageNumber(), true);
}

// ---- the bar and taps ----

void ReaderViewController::scheduleHide(double delay)
{
    std::weak_ptr<Responder> weak = weak_from_this();
    scheduleTimer(delay, false, [this, weak](Timer&) {
        if (weak.lock()) didDisapperence();
    });
}

// Only while the page stands on its own stack: a hide due after it was popped does nothing.
void ReaderViewController::didDisapperence()
{
    BoardStack* stack = navigationController();
    if (stack && stack->contains(this)) stack->setNaviBarHidden(true, false);
}

// A single tap is known only once no second one followed: by then the page may be on its way
// out (its back button pressed meanwhile), and the shared bar belongs to the screen coming back.
void ReaderViewController::singleTap(Point screen)
{
    BoardStack* stack = navigationController();
    if (stack && stack->topViewController() != this) return;
    if (stack) stack->setNaviBarHidden(false, true);
    scheduleHide(kTapHide);
    Point local = view()->convertFromScreen(screen);
    if (local.x >= view()->width() - kEdgeStrip) {
        scrollToPage(currentPage_ + 1);
        return;
    }
    if (local.x < kEdgeStrip) {
        scrollToPage(currentPage_ - 1);
        return;
    }
    followLink(screen);
}

// The page's links may still be on their way with its drawing: the tap waits for them, off the
// run loop, and counts only while its page is still the one shown.
void ReaderViewController::followLink(Point screen)
{
    ReaderPageView* pageView = this->pageView(currentPage_);
    if (!pageView) return;
    const int page = currentPage_;
    const Point at = pageView->pagePoint(pageView->convertFromScreen(screen));
    std::weak_ptr<Responder> weak = weak_from_this();
    document_->linksAsync(page - 1, [this, weak, page, at](std::vector<PdfLink> links) {
        if (weak.lock() && page == currentPage_) followLinkAt(links, at);
    });
}

void ReaderViewController::followLinkAt(const std::vector<PdfLink>& links, Point at)
{
    for (const PdfLink& link : links) {
        if (!link.area.contains(at)) continue;
        // Addresses come from a downloaded file: only http and https leave through the opener.
        if (!link.uri.empty())
            UrlOpener::open(link.uri);
        else
            showDocumentPage(link.page);
        return;
    }
}

ZoomScrollView& ReaderViewController::zoomOf(ReaderPageView& pageView)
{
    return static_cast<ZoomScrollView&>(*pageView.superview());
}

void ReaderViewController::resetOtherZooms()
{
    for (auto& [page, pageView] : contentViews_)
        if (page != currentPage_) zoomOf(*pageView).setZoomScale(1);
}

void ReaderViewController::doubleTap()
{
    if (ReaderPageView* shown = pageView(currentPage_)) zoomOf(*shown).toggleZoom();
}

void ReaderViewController::twoFingerDoubleTap()
{
    if (ReaderPageView* shown = pageView(currentPage_)) zoomOf(*shown).setZoomScale(1);
}

void ReaderViewController::documentToolbarClose(DocumentToolbar&)
{
    if (ReaderViewControllerDelegate* delegate = delegate_.get()) delegate->dismissReaderViewController(*this);
}

void ReaderViewController::documentPageBarPicked(DocumentPageBar&, int page) { showDocumentPage(page); }

void ReaderViewController::backViewController()
{
    if (BoardStack* stack = navigationController()) stack->pop(true);
}

// ---- the whiteboard ----

void ReaderViewController::paintViewDisapperence(Control& sender)
{
    paint_ = InterfaceResource::main().instantiate<PaintViewController>("PaintViewController");
    if (!paint_) paint_ = make<PaintViewController>();
    paint_->setDictResource(dicSource_);
    paint_->setDelegate(this);
    View* overlay = paint_->view();
    overlay->setFrame(view()->bounds());
    view()->addSubview(overlay->sharedView());
    addChild(paint_);
    sender.setHidden(true);
}

// The whiteboard covers the page's taps: while the bar shows (as it does after the picker), a
// touch on the whiteboard starts its hide, as a tap on the page would. It does not bring the bar
// back, which would cover the top of the whiteboard at every stroke.
void ReaderViewController::whiteboardTouched()
{
    BoardStack* stack = navigationController();
    if (stack && !stack->isNaviBarHidden()) scheduleHide(kTapHide);
}

void ReaderViewController::showViewsAndBtn()
{
    if (paint_) {
        paint_->removeFromParent();
        if (paint_->isViewLoaded()) paint_->view()->removeFromSuperview();
    }
    // Kept until the next opening: the whiteboard is still running the press that closed it.
    openBtn_->setHidden(false);
}
