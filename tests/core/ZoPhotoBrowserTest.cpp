/*
 * Tests ZoPhotoBrowser, a full-screen pager over photo items, on PhotoSimTest's simulated setup.
 * SetUp places three 60x60 thumbnails on the root screen and pairs each with a PhotoItem whose
 * picture the simulator serves. This lets tests count fetches and check how photo views are
 * tagged, placed and recycled as the scroll offset moves. They also cover how drags, wheel
 * notches, taps and Escape page through or close the browser. Each page is 340 points wide: the
 * 320-point screen plus a 10-point gap on each side.
 */
#include "platform/ui/PhotoTestSupport.h"

#include "core/ZoPhotoBrowser.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SignalButton.h"

using platform::ImageView;
using platform::PhotoItem;
using platform::PhotoItemRef;
using platform::PhotoView;
using platform::Rect;
using platform::View;

class ZoPhotoBrowserTest : public PhotoSimTest {
protected:
    void SetUp() override
    {
        PhotoSimTest::SetUp();
        View* screen = window->rootViewController()->view();
        for (int i = 0; i < 3; ++i) {
            // The thumbnails sit 70 points apart, at x = 10, 80 and 150.
            auto thumbnail = platform::make<ImageView>(Rect{10.0 + 70 * i, 100, 60, 60});
            thumbnail->setImage(std::make_shared<platform::Image>("thumb", platform::Size{60, 60}));
            screen->addSubview(thumbnail);
            auto item = std::make_shared<PhotoItem>();
            item->setUrl(servePicture("p" + std::to_string(i), 640, 480));
            // The picture shrinks back into this view on close. The tap and Escape tests compare
            // against its screen frame.
            item->setSrcImageView(thumbnail.get());
            items.push_back(item);
            thumbnails.push_back(thumbnail);
        }
    }

    std::shared_ptr<ZoPhotoBrowser> open(size_t index, std::vector<PhotoItemRef> photos)
    {
        auto browser = platform::make<ZoPhotoBrowser>();
        // Every test sets the index before the photos, then shows the browser.
        browser->setCurrentPhotoIndex(index);
        browser->setPhotos(std::move(photos));
        browser->show();
        return browser;
    }

    // The photo views in the scroll view, by the picture they show.
    std::vector<int> shownPictures(const ZoPhotoBrowser& browser)
    {
        std::vector<int> shown;
        for (const auto& v : browser.photoScrollView()->subviews())
            if (v->isKindOf("PhotoView")) shown.push_back(v->tag() - ZoPhotoBrowser::kPhotoViewTagBase);
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    void scrollTo(ZoPhotoBrowser& browser, double pages)
    {
        // One page is 340 points, so 1.5 pages is an offset of 510, halfway between pictures 1 and
        // 2.
        browser.photoScrollView()->setContentOffset({340 * pages, 0});
    }

    std::vector<PhotoItemRef> items;
    std::vector<std::shared_ptr<ImageView>> thumbnails;
};

TEST_F(ZoPhotoBrowserTest, OpeningAtTheFirstPictureShowsItAtOnceAndFetchesTheNext)
{
    auto browser = open(0, items);
    EXPECT_EQ(browser->view()->window(), window.get());
    EXPECT_EQ(browser->parent(), window->rootViewController());
    EXPECT_TRUE(platform::StatusBar::isHidden());
    EXPECT_EQ(browser->view()->backgroundColor(), platform::Color::black());
    // The frame starts 10 points left of the screen. Three pages of 340 give a content width of
    // 1020.
    EXPECT_EQ(browser->photoScrollView()->frame(), (Rect{-10, 0, 340, 568}));
    EXPECT_EQ(browser->photoScrollView()->contentSize(), (platform::Size{1020, 0}));
    EXPECT_EQ(shownPictures(*browser), std::vector<int>{0});
    auto* photoView = static_cast<PhotoView*>(browser->photoScrollView()->viewWithTag(1000));
    EXPECT_EQ(photoView->photo(), items[0]);
    // Within its page, the photo view is inset by the 10-point gap.
    EXPECT_EQ(photoView->frame(), (Rect{10, 0, 320, 568}));
    // The neighbour is given its index without being marked as first shown.
    EXPECT_EQ(items[1]->index(), 1u);
    EXPECT_FALSE(items[1]->firstShow());

    // The next picture is fetched once the shown one has loaded. The one after it is still not
    // requested 50 ms later.
    ASSERT_TRUE(pumpUntil([&] { return requestsFor("p1") == 1 && photoView->isImageLoaded(); }));
    pumpFor(50);
    EXPECT_EQ(requestsFor("p2"), 0u);
}

TEST_F(ZoPhotoBrowserTest, OpeningAtALaterPicturePlacesTheScrollViewThere)
{
    auto browser = open(2, items);
    // 2 × 340 = 680.
    EXPECT_EQ(browser->photoScrollView()->contentOffset().x, 680);
    EXPECT_EQ(shownPictures(*browser), std::vector<int>{2});
    EXPECT_EQ(browser->currentPhotoIndex(), 2u);
    // Opening at the last picture fetches it and its previous neighbour, but not p0.
    ASSERT_TRUE(pumpUntil([&] { return requestsFor("p2") == 1 && requestsFor("p1") == 1; }));
    pumpFor(50);
    EXPECT_EQ(requestsFor("p0"), 0u);
}

TEST_F(ZoPhotoBrowserTest, SwipingRecyclesThePhotoViews)
{
    auto browser = open(0, items);
    View* first = browser->photoScrollView()->viewWithTag(1000);

    scrollTo(*browser, 1.5);
    // At 1.5 pages, pages 1 and 2 are both on screen. Picture 0's view has left the screen and now
    // shows picture 1.
    EXPECT_EQ(shownPictures(*browser), (std::vector<int>{1, 2}));
    EXPECT_EQ(browser->photoScrollView()->viewWithTag(1001), first);   // the view of picture 0, reused

    scrollTo(*browser, 2);
    EXPECT_EQ(shownPictures(*browser), std::vector<int>{2});
    EXPECT_EQ(browser->currentPhotoIndex(), 2u);
    // On an exact page, only one view is visible, and the other waits in the reuse pool.
    EXPECT_EQ(browser->visiblePhotoViewCount(), 1u);
    EXPECT_EQ(browser->reusablePhotoViewCount(), 1u);
}

TEST_F(ZoPhotoBrowserTest, AFingerSwipeSettlesOnTheNextPicture)
{
    auto browser = open(0, items);
    // A 200-point leftward drag is less than a page, yet it settles on page 1.
    platform::UserInput::drag({300, 300}, {100, 300});
    advance(1);
    EXPECT_EQ(browser->photoScrollView()->contentOffset().x, 340);
    EXPECT_EQ(browser->currentPhotoIndex(), 1u);
    EXPECT_EQ(shownPictures(*browser), std::vector<int>{1});
}

// The wheel turns whole pictures: notches that come while a turn moves join it, and the next
// notch after it settled turns one more; the picture's number follows.
TEST_F(ZoPhotoBrowserTest, WheelNotchesTurnWholePictures)
{
    auto browser = open(0, items);
    auto notches = [&](int count, double way) {
        for (int i = 0; i < count; ++i) platform::UserInput::wheel({160, 300}, {way, 0});
        advance(1);
    };
    const struct {
        int count;
        double way;
        size_t picture;
    } steps[] = {{6, 1, 1}, {1, 1, 2}, {3, 1, 2}, {2, -1, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.count) + " notches, way " + std::to_string(step.way));
        notches(step.count, step.way);
        EXPECT_EQ(browser->photoScrollView()->contentOffset().x, 340.0 * static_cast<double>(step.picture));
        EXPECT_EQ(browser->currentPhotoIndex(), step.picture);
        EXPECT_EQ(shownPictures(*browser), std::vector<int>{static_cast<int>(step.picture)});
    }
}

TEST_F(ZoPhotoBrowserTest, OnlyAPictureWithADescriptionGetsTheDeleteBar)
{
    items[1]->setStrDescription("a note");
    auto browser = open(0, items);
    EXPECT_EQ(browser->photoScrollView()->viewWithTag(ZoPhotoBrowser::kDeleteBarTag), nullptr);

    scrollTo(*browser, 1);
    View* bar = browser->photoScrollView()->viewWithTag(ZoPhotoBrowser::kDeleteBarTag);
    ASSERT_NE(bar, nullptr);
    // x = 340 + 10, the start of page 1's photo view. y = 568 - 50, so the bar sits at the
    // screen's bottom.
    EXPECT_EQ(bar->frame(), (Rect{350, 518, 340, 50}));
    auto* button = static_cast<platform::SignalButton*>(platform::ViewQuery::findClass(*bar, "SignalButton"));
    ASSERT_NE(button, nullptr);
    // The button's right edge ends at 260 + 60 = 320.
    EXPECT_EQ(button->frame(), (Rect{260, 0, 60, 50}));
    EXPECT_EQ(button->signal(), ZoPhotoBrowser::DELETE());
    // The delete signal carries the picture's URL.
    EXPECT_EQ(button->signalObject().toText(), items[1]->url());
    platform::UserInput::tap(*button);   // taken by the browser, which does nothing with it

    scrollTo(*browser, 2);
    EXPECT_EQ(browser->photoScrollView()->viewWithTag(ZoPhotoBrowser::kDeleteBarTag), nullptr);
}

TEST_F(ZoPhotoBrowserTest, ATapShrinksThePictureBackAndClosesTheBrowser)
{
    auto browser = open(1, items);
    ASSERT_TRUE(pumpUntil([&] {
        auto* photoView = static_cast<PhotoView*>(browser->photoScrollView()->viewWithTag(1001));
        return photoView && photoView->isImageLoaded();
    }));
    std::weak_ptr<ZoPhotoBrowser> weak = browser;
    browser.reset();   // the root controller holds it now

    platform::UserInput::tap({160, 284});
    // After 0.4 s the status bar is back, the background is clear and the picture sits exactly on
    // its thumbnail. The browser stays alive until the shrink duration has passed.
    advance(0.4);
    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(platform::StatusBar::isHidden());
    EXPECT_EQ(weak.lock()->view()->backgroundColor(), platform::Color::clear());
    auto* photoView = static_cast<PhotoView*>(weak.lock()->photoScrollView()->viewWithTag(1001));
    EXPECT_EQ(photoView->imageView()->screenFrame(), thumbnails[1]->screenFrame());

    advance(PhotoView::kShrinkDuration);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->rootViewController()->children().empty());
    EXPECT_EQ(platform::ViewQuery::findClass(*window, "PhotoView"), nullptr);
}

// Escape closes the browser as a tap on the picture shown does, between neighbours on each side.
TEST_F(ZoPhotoBrowserTest, EscapeClosesTheBrowserAsATapDoes)
{
    auto browser = open(1, items);
    ASSERT_TRUE(pumpUntil([&] {
        auto* photoView = static_cast<PhotoView*>(browser->photoScrollView()->viewWithTag(1001));
        return photoView && photoView->isImageLoaded();
    }));
    std::weak_ptr<ZoPhotoBrowser> weak = browser;
    browser.reset();

    // Escape has no double tap to wait for: the picture shrinks at once, into its own thumbnail.
    EXPECT_TRUE(platform::UserInput::pressEscape());
    // Just before the shrink ends, the picture is within 5 points of its thumbnail. It is released
    // within 0.1 s after that.
    advance(PhotoView::kShrinkDuration - 0.02);
    ASSERT_FALSE(weak.expired());
    auto* photoView = static_cast<PhotoView*>(weak.lock()->photoScrollView()->viewWithTag(1001));
    const Rect shrunk = photoView->imageView()->screenFrame(), thumbnail = thumbnails[1]->screenFrame();
    EXPECT_NEAR(shrunk.x, thumbnail.x, 5);
    EXPECT_NEAR(shrunk.y, thumbnail.y, 5);
    EXPECT_NEAR(shrunk.width, thumbnail.width, 5);
    advance(0.1);
    EXPECT_TRUE(weak.expired());
    // pressEscape returns false when nothing takes the key.
    EXPECT_FALSE(platform::UserInput::pressEscape()) << "nothing is left to close";
}

TEST_F(ZoPhotoBrowserTest, AHiddenStatusBarStaysHiddenAfterClosing)
{
    // The status bar was hidden before opening, so closing does not show it.
    platform::StatusBar::setHidden(true);
    auto browser = open(0, items);
    platform::UserInput::tap({160, 284});
    advance(1);
    EXPECT_TRUE(platform::StatusBar::isHidden());
    EXPECT_EQ(browser->view()->window(), nullptr);
}

TEST_F(ZoPhotoBrowserTest, ASinglePictureHasOnePhotoView)
{
    auto browser = open(0, {items[0]});
    // With a single picture, nudging the offset and returning leaves no view in the reuse pool.
    scrollTo(*browser, 0.01);
    scrollTo(*browser, 0);
    EXPECT_EQ(shownPictures(*browser), std::vector<int>{0});
    EXPECT_EQ(browser->reusablePhotoViewCount(), 0u);
}
