#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {
class PageControl;
class View;
}  // namespace platform

class CVScrollPageViewController;

// The owner of a paged container: it makes the page views and hears where the user scrolled.
class CVScrollPageViewDeleage {
public:
    virtual ~CVScrollPageViewDeleage() = default;
    // A new view for a page that is not in the container's cache.
    virtual std::shared_ptr<platform::View> scrollPageViewViewForPageAtIndex(CVScrollPageViewController& container,
                                                                              size_t index) = 0;
    // The page under the scroll position, on every scroll event except during a jump.
    virtual void didScrollToPageAtIndex(size_t /*index*/) {}
};

// A horizontally paged scroll view with page dots. Pages are views the delegate makes on
// demand; the container keeps each one until the next reload with pages, and loads only the
// current page and its two neighbours at a time.
//
//   auto pager = platform::make<CVScrollPageViewController>();
//   pager->setFrame(frame);                 // builds the container's view
//   pager->setDelegate(this);
//   pager->setPageCount(count);
//   pager->setPageControlFrame(dotsFrame);
//   pager->reloadData();
//   view->addSubview(pager->view()->sharedView());
//
// The delegate is held weakly: it owns the container.
class CVScrollPageViewController : public platform::ViewController, public platform::ScrollViewDelegate {
public:
    CVScrollPageViewController();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    platform::Rect frame() const { return frame_; }
    void setFrame(platform::Rect frame);
    platform::Rect pageControlFrame() const { return pageControlFrame_; }
    void setPageControlFrame(platform::Rect frame);
    size_t pageCount() const { return pageCount_; }
    void setPageCount(size_t count) { pageCount_ = count; }
    CVScrollPageViewDeleage* delegate() const { return pageViewDelegate_.get(); }
    void setDelegate(CVScrollPageViewDeleage* delegate) { pageViewDelegate_ = delegate; }

    platform::ScrollView* scrollView() const { return scrollView_.get(); }
    // Made with the container's view.
    platform::PageControl* pageControl() const { return pageControl_.get(); }
    // From a jump through the page control until the user next drags.
    bool pageControlUsed() const { return pageControlUsed_; }

    void reloadData();
    // Scrolls to the page control's current page without telling the delegate.
    void changePage();
    // Makes sure a page's view is in the scroll view; pages outside 0 .. count - 1 are ignored.
    void loadScrollViewWithPage(long page);

    // The cached view of a page, or null.
    std::shared_ptr<platform::View> dequeueReusablePage(size_t index) const;
    // Puts a view in slot index, padding the cache with empty slots up to it.
    void enqueueReusablePage(std::shared_ptr<platform::View> page, size_t index);
    // Takes every cached view out of the scroll view and empties every slot (the cache keeps
    // its length).
    void clearReusablePage();
    size_t cacheLength() const { return arrayViewCache_.size(); }

    // The page nearest to a horizontal offset for pages of a width (a half goes up).
    static long pageAtOffset(double offsetX, double pageWidth);

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The page under the scroll position, kept within the pages.
    long currentPage() const;
    void loadAround(long page);

    platform::WeakRef<CVScrollPageViewDeleage> pageViewDelegate_;
    size_t pageCount_ = 0;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::PageControl> pageControl_;
    platform::Rect frame_;
    platform::Rect pageControlFrame_;
    std::vector<std::shared_ptr<platform::View>> arrayViewCache_;
    bool pageControlUsed_ = false;
};
