/*
 * Tests CVScrollPageViewController, a horizontal pager that asks its delegate for a page view only
 * when a page or its neighbour comes into view, keeps made pages in a cache with one slot per
 * index, and reports the current page to both the delegate and a page control. The fixture builds
 * a 320 by 200 pager with ten pages and a PageOwner delegate that tags each page it makes 100 plus
 * its index and logs every index it made and was told. It reloads the pager and puts its view in
 * the test window before each test. Scrolling is simulated by setting the scroll view's content
 * offset directly.
 */
#include "platform/ui/UiTestSupport.h"

#include "core/CVScrollPageViewController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Responder.h"

using platform::Rect;
using platform::View;

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 200;

// Makes labelled page views and notes what it made and was told.
class PageOwner : public CVScrollPageViewDeleage {
public:
    std::shared_ptr<View> scrollPageViewViewForPageAtIndex(CVScrollPageViewController&, size_t index) override
    {
        made.push_back(index);
        auto page = platform::make<View>();
        // The offset of 100 keeps page tags clear of the default tag 0 and lets shownPages recover
        // each page's index from its subview.
        page->setTag(100 + static_cast<int>(index));
        return page;
    }
    void didScrollToPageAtIndex(size_t index) override { told.push_back(index); }

    std::vector<size_t> made;
    std::vector<size_t> told;
};

class CVScrollPageViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pager = platform::make<CVScrollPageViewController>();
        pager->setFrame({0, 0, kWidth, kHeight});
        pager->setDelegate(&owner);
        pager->setPageCount(10);
        pager->setPageControlFrame({0, kHeight - 20, kWidth, 20});
        pager->reloadData();
        window->addSubview(pager->view()->sharedView());
    }

    void TearDown() override
    {
        // The pager holds a raw pointer to owner; releasing it here ends that link before the UI
        // test's teardown runs.
        pager.reset();
        UiTest::TearDown();
    }

    // The pages whose views are in the scroll view, by the tag their maker gave them.
    std::vector<size_t> shownPages() const
    {
        std::vector<size_t> pages;
        for (const auto& v : pager->scrollView()->subviews())
            if (v->tag() >= 100) pages.push_back(static_cast<size_t>(v->tag() - 100));
        std::sort(pages.begin(), pages.end());
        return pages;
    }

    void scrollTo(double x) { pager->scrollView()->setContentOffset({x, 0}); }

    PageOwner owner;
    std::shared_ptr<CVScrollPageViewController> pager;
};

TEST_F(CVScrollPageViewControllerTest, ThePageIsTheNearestWholePageAHalfGoingUp)
{
    struct Case {
        double pages;
        size_t page;
    };
    // The boundary is half a page: 0.49 of a width stays on page 0 and 0.5 goes to page 1, so 1.5
    // × 320 = 480 points gives page 2.
    for (Case c : {Case{0.49, 0}, Case{0.5, 1}, Case{1.0, 1}, Case{1.49, 1}, Case{1.5, 2}, Case{4.2, 4}, Case{0, 0},
                   // Bounces past either end name the end page.
                   Case{-0.6, 0}, Case{9.7, 9}}) {
        SCOPED_TRACE(c.pages);
        scrollTo(c.pages * kWidth);
        ASSERT_FALSE(owner.told.empty());
        EXPECT_EQ(owner.told.back(), c.page);
        EXPECT_EQ(pager->pageControl()->currentPage(), static_cast<int>(c.page));
    }
    // pageAtOffset is static and needs no pager; these two checks pin the half-page boundary
    // directly.
    EXPECT_EQ(CVScrollPageViewController::pageAtOffset(0.49 * kWidth, kWidth), 0);
    EXPECT_EQ(CVScrollPageViewController::pageAtOffset(0.5 * kWidth, kWidth), 1);
}

TEST_F(CVScrollPageViewControllerTest, OnlyTheCurrentPageAndItsNeighboursAreLoadedEachMadeOnce)
{
    // After the first reload only page 0 and its right neighbour are made, since there is no page
    // before 0.
    EXPECT_EQ(owner.made, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(pager->scrollView()->contentSize().width, 10 * kWidth);
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 10);

    scrollTo(5 * kWidth);
    // Jumping to page 5 makes 4, 5 and 6, and pages 0 and 1 stay in the scroll view, so far-away
    // pages are not unloaded.
    EXPECT_EQ(owner.made, (std::vector<size_t>{0, 1, 4, 5, 6}));
    EXPECT_EQ(owner.told, std::vector<size_t>{5});
    EXPECT_EQ(shownPages(), (std::vector<size_t>{0, 1, 4, 5, 6}));
    // Each page is placed at its index times the page width.
    EXPECT_EQ(pager->scrollView()->viewWithTag(105)->frame(), (Rect{5 * kWidth, 0, kWidth, kHeight}));

    scrollTo(9 * kWidth);
    scrollTo(5 * kWidth);
    // Going to 9 makes only 8 and 9, as there is no page 10, and returning to 5 makes nothing new
    // because 4 to 6 are cached; the cache has one slot per page, 10.
    EXPECT_EQ(owner.made, (std::vector<size_t>{0, 1, 4, 5, 6, 8, 9}));
    EXPECT_EQ(pager->cacheLength(), 10u);
}

TEST_F(CVScrollPageViewControllerTest, AJumpThroughThePageControlTellsTheDelegateNothingUntilADrag)
{
    pager->pageControl()->setCurrentPage(3);
    // changePage scrolls to the control's page and loads 2, 3 and 4 at once; the offset reaches 3
    // widths after one second.
    pager->changePage();
    EXPECT_EQ(owner.made, (std::vector<size_t>{0, 1, 2, 3, 4}));
    advance(1);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, 3 * kWidth);
    // While pageControlUsed is set, the scrolling that changePage caused tells the delegate
    // nothing.
    EXPECT_TRUE(owner.told.empty());
    EXPECT_TRUE(pager->pageControlUsed());

    // The drag clears the flag and the next scroll reports page 3; the 50 point drag is less than
    // half a page, so the pager settles back at 3 widths.
    platform::UserInput::drag({200, 100}, {150, 100});
    EXPECT_FALSE(pager->pageControlUsed());
    ASSERT_FALSE(owner.told.empty());
    EXPECT_EQ(owner.told.back(), 3u);
    advance(1);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, 3 * kWidth);
}

TEST_F(CVScrollPageViewControllerTest, ReloadingWithPagesStartsAfreshAndWithNoneKeepsTheOldViews)
{
    scrollTo(2 * kWidth);
    // From offset 2 widths with the count cut to 3, page 2 is the last one, so only 1 and 2 are
    // made and the earlier views are dropped.
    pager->setPageCount(3);
    owner.made.clear();
    pager->reloadData();
    EXPECT_EQ(owner.made, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(shownPages(), (std::vector<size_t>{1, 2}));

    owner.made.clear();
    pager->setPageCount(0);
    // With zero pages, reload only resets the page control: nothing is made and the views of pages
    // 1 and 2 stay in the scroll view.
    pager->reloadData();
    EXPECT_TRUE(owner.made.empty());
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 0);
    EXPECT_EQ(shownPages(), (std::vector<size_t>{1, 2}));
}

TEST_F(CVScrollPageViewControllerTest, TheCachePadsWithEmptySlots)
{
    auto empty = platform::make<CVScrollPageViewController>();
    auto page = platform::make<View>();
    // Enqueueing at index 4 on an empty cache pads slots 0 to 3 with empty entries, giving a
    // length of 5.
    empty->enqueueReusablePage(page, 4);
    EXPECT_EQ(empty->cacheLength(), 5u);
    EXPECT_EQ(empty->dequeueReusablePage(2), nullptr);
    EXPECT_EQ(empty->dequeueReusablePage(4), page);
    // An index past the end returns null and does not grow the cache.
    EXPECT_EQ(empty->dequeueReusablePage(7), nullptr);
    // Clearing empties every slot but keeps the cache's length.
    empty->clearReusablePage();
    EXPECT_EQ(empty->cacheLength(), 5u);
    EXPECT_EQ(empty->dequeueReusablePage(4), nullptr);
}

}  // namespace
