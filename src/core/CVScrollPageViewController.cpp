/*
 * A horizontally paged container. viewDidLoad puts the scroll view and the page control into a
 * root view built from frame_, then reloads. Each scroll works out the current page, updates the
 * dots, tells the delegate, and loads that page with its neighbours. A tap on the dots goes
 * through changePage, which sets pageControlUsed_ so the scroll events of that jump are ignored
 * until the next drag or the end of deceleration. Page views are cached by index in
 * arrayViewCache_ and reused until a reload with pages clears them.
 */
#include "core/CVScrollPageViewController.h"

#include "platform/ui/PageControl.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::View;

const platform::ClassInfo& CVScrollPageViewController::classInfo()
{
    static const platform::ClassInfo info("CVScrollPageViewController", &ViewController::classInfo());
    return info;
}

// Autoresizing is off for the scroll view, so its frame changes only through setFrame.
CVScrollPageViewController::CVScrollPageViewController() : scrollView_(platform::make<platform::ScrollView>())
{
    scrollView_->setAutoresizingMask(platform::AutoresizingNone);
    scrollView_->setAutoresizesSubviews(false);
}

void CVScrollPageViewController::loadView()
{
    // The root view takes its frame from frame_, the value setFrame stored.
    auto root = platform::make<View>(frame_);
    root->setAutoresizingMask(platform::AutoresizingNone);
    root->setAutoresizesSubviews(false);
    setView(root);
}

void CVScrollPageViewController::viewDidLoad()
{
    scrollView_->setBackgroundColor(platform::Color::clear());
    view()->addSubview(scrollView_);
    pageControl_ = platform::make<platform::PageControl>(pageControlFrame_);
    pageControl_->setBackgroundColor(platform::Color::clear());
    pageControl_->addTarget(this, &CVScrollPageViewController::changePage, platform::ValueChanged);
    view()->addSubview(pageControl_);
    reloadData();
}

void CVScrollPageViewController::setFrame(Rect frame)
{
    // frame_ is stored before view() is used, since loadView builds the root from frame_.
    frame_ = frame;
    view()->setFrame(frame);
    scrollView_->setFrame({0, 0, frame.width, frame.height});
}

void CVScrollPageViewController::setPageControlFrame(Rect frame)
{
    pageControlFrame_ = frame;
    if (pageControl_) pageControl_->setFrame(frame);
}

// The page is floor((offset − width/2) / width) + 1. For width 320, offset 480 gives floor(1) + 1
// = 2, offset 479 gives 1, and offset 0 gives floor(−0.5) + 1 = 0. A width of zero or less returns
// 0 instead of dividing by it.
long CVScrollPageViewController::pageAtOffset(double offsetX, double pageWidth)
{
    if (pageWidth <= 0) return 0;
    return static_cast<long>(std::floor((offsetX - pageWidth / 2) / pageWidth)) + 1;
}

long CVScrollPageViewController::currentPage() const
{
    long page = pageAtOffset(scrollView_->contentOffset().x, scrollView_->width());
    // A bounce past either end must not name a page that does not exist.
    long last = pageCount_ == 0 ? 0 : static_cast<long>(pageCount_) - 1;
    // With no pages, last is 0, so the result is always 0.
    return std::clamp(page, 0L, last);
}

void CVScrollPageViewController::reloadData()
{
    scrollView_->setPagingEnabled(true);
    // The content is as wide as all the pages side by side: 3 pages of 320 points make 960.
    scrollView_->setContentSize({scrollView_->width() * static_cast<double>(pageCount_), scrollView_->height()});
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setScrollsToTop(false);
    scrollView_->setDelegate(this);
    // With pages, every cached view leaves the scroll view and its slot is emptied, so the
    // delegate makes each page again.
    if (pageCount_ != 0) clearReusablePage();

    long current = currentPage();
    if (pageControl_) {
        pageControl_->setNumberOfPages(static_cast<int>(pageCount_));
        pageControl_->setCurrentPage(0);
        pageControl_->setCurrentPage(static_cast<int>(current));
    }
    // Loads the current page and its two neighbours.
    loadAround(current);
    if (pageControl_) pageControl_->updateCurrentPageDisplay();
}

void CVScrollPageViewController::loadAround(long page)
{
    // Pages out of range are dropped by loadScrollViewWithPage, so page 0 loads only pages 0 and
    // 1.
    for (long p = page - 1; p <= page + 1; ++p) loadScrollViewWithPage(p);
}

void CVScrollPageViewController::loadScrollViewWithPage(long page)
{
    if (page < 0 || static_cast<size_t>(page) >= pageCount_) return;
    auto index = static_cast<size_t>(page);
    // On a cache miss the delegate makes the view and it is cached. With no delegate, or a null
    // view, the page stays empty.
    auto pageView = dequeueReusablePage(index);
    if (!pageView) {
        auto* maker = pageViewDelegate_.get();
        if (!maker) return;
        pageView = maker->scrollPageViewViewForPageAtIndex(*this, index);
        if (!pageView) return;
        enqueueReusablePage(pageView, index);
    }
    // A page already placed keeps its frame and is not added a second time.
    if (pageView->superview()) return;
    double width = view()->width(), height = view()->height();
    // Page 2 of a 320-point-wide view sits at x = 640.
    pageView->setFrame({width * static_cast<double>(page), 0, width, height});
    scrollView_->addSubview(pageView);
}

std::shared_ptr<View> CVScrollPageViewController::dequeueReusablePage(size_t index) const
{
    return index < arrayViewCache_.size() ? arrayViewCache_[index] : nullptr;
}

void CVScrollPageViewController::enqueueReusablePage(std::shared_ptr<View> page, size_t index)
{
    // Padding fills the gaps with null slots: storing index 4 in an empty cache gives a length of
    // 5, with slots 0 to 3 null.
    if (index >= arrayViewCache_.size()) arrayViewCache_.resize(index + 1);
    arrayViewCache_[index] = std::move(page);
}

void CVScrollPageViewController::clearReusablePage()
{
    for (auto& slot : arrayViewCache_) {
        if (slot) slot->removeFromSuperview();
        slot.reset();
    }
}

void CVScrollPageViewController::changePage()
{
    if (!pageControl_) return;
    long page = pageControl_->currentPage();
    loadAround(page);
    // Set before the scroll starts: its events belong to the jump, not to the user.
    pageControlUsed_ = true;
    scrollView_->scrollRectToVisible({scrollView_->width() * static_cast<double>(page), 0, scrollView_->width(),
                                      scrollView_->height()},
                                     true);
}

void CVScrollPageViewController::scrollViewDidScroll(platform::ScrollView&)
{
    // During a jump, the pages scrolled past would otherwise reach the delegate and overwrite the
    // dot the user tapped.
    if (pageControlUsed_) return;
    long page = currentPage();
    if (auto* d = pageViewDelegate_.get()) d->didScrollToPageAtIndex(static_cast<size_t>(page));
    if (pageControl_) pageControl_->setCurrentPage(static_cast<int>(page));
    loadAround(page);
}

// A drag by the user ends the jump state.
void CVScrollPageViewController::scrollViewWillBeginDragging(platform::ScrollView&) { pageControlUsed_ = false; }

void CVScrollPageViewController::scrollViewDidEndDecelerating(platform::ScrollView&) { pageControlUsed_ = false; }
