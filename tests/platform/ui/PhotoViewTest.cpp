/*
 * Drives a photo view fed from the simulated server. A thumbnail image view on the window stands
 * in while the picture loads. The loaded picture is fitted to the 320 x 568 view, double taps and
 * pinches zoom it, and a single tap shrinks it onto the thumbnail or, with no thumbnail, fades it
 * out. A recorder delegate adds one word per callback to a trace, so each test checks both
 * geometry and which callbacks came and in what order, with time driven by advance and pumpUntil.
 */
#include "PhotoTestSupport.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoView.h"

using platform::ImageView;
using platform::PhotoItem;
using platform::PhotoView;
using platform::Rect;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Each callback appends a fixed word and a semicolon, so "loaded;tap;ended;" spells out the order
// of calls.
class PhotoViewRecorder : public platform::PhotoViewDelegate {
public:
    void photoViewSingleTap(PhotoView&) override { trace += "tap;"; }
    void photoViewDidEndZoom(PhotoView&) override { trace += "ended;"; }
    void photoViewImageFinishLoad(PhotoView&) override { trace += "loaded;"; }
    std::string trace;
};

class PhotoViewTest : public PhotoSimTest {
protected:
    void SetUp() override
    {
        PhotoSimTest::SetUp();
        thumbnail = platform::make<ImageView>(Rect{20, 100, 40, 30});
        thumbnail->setImage(std::make_shared<platform::Image>("thumb", platform::Size{40, 30}));
        window->addSubview(thumbnail);
        photoView = platform::make<PhotoView>();
        photoView->setFrame({0, 0, 320, 568});
        photoView->setPhotoViewDelegate(&recorder);
        window->addSubview(photoView);
    }

    std::shared_ptr<PhotoItem> item(const std::string& address, bool withThumbnail = true)
    {
        auto photo = std::make_shared<PhotoItem>();
        photo->setUrl(address);
        // With no source image view the item has no thumbnail to start from or shrink back to; the
        // fade test relies on this.
        if (withThumbnail) photo->setSrcImageView(thumbnail.get());
        return photo;
    }

    void waitForLoad() { ASSERT_TRUE(pumpUntil([&] { return photoView->isImageLoaded(); })); }

    PhotoViewRecorder recorder;
    std::shared_ptr<ImageView> thumbnail;
    std::shared_ptr<PhotoView> photoView;
};

TEST_F(PhotoViewTest, TheThumbnailStandsInUntilThePictureComesFittedToTheWidth)
{
    std::string path = "files/wide.png";
    // stallFirst holds the first reply until releaseStalls, so the thumbnail and spinner can be
    // checked before the picture arrives.
    http().script(path, SimScript::replyWith(SimReply::text(tinyPng(640, 480), "image/png")).stallFirst());
    photoView->setPhoto(item(url(path)));
    EXPECT_EQ(photoView->imageView()->image(), thumbnail->image());
    EXPECT_TRUE(photoView->loadingIndicator()->isAnimating());

    // Waits until the request has reached the server, so the release that follows has a stalled
    // reply to free.
    ASSERT_TRUE(pumpUntil([&] { return http().requestCount() == 1; }));
    http().releaseStalls();
    waitForLoad();
    EXPECT_EQ(photoView->imageView()->image()->size(), (platform::Size{640, 480}));
    // A 640 x 480 picture scaled to width 320 becomes 320 x 240, and is centred vertically at (568
    // - 240) / 2 = 164.
    EXPECT_EQ(photoView->imageView()->frame(), (Rect{0, 164, 320, 240}));
    EXPECT_FALSE(photoView->loadingIndicator()->isAnimating());
    EXPECT_EQ(recorder.trace, "loaded;");
}

TEST_F(PhotoViewTest, ASmallPictureIsCentredAndNotEnlarged)
{
    photoView->setPhoto(item(servePicture("small", 100, 50)));
    waitForLoad();
    // The picture is not enlarged and keeps 100 x 50, at x (320 - 100) / 2 = 110 and y (568 - 50)
    // / 2 = 259. The content size stays the view's own size.
    EXPECT_EQ(photoView->imageView()->frame(), (Rect{110, 259, 100, 50}));
    EXPECT_EQ(photoView->contentSize(), (platform::Size{320, 568}));
}

TEST_F(PhotoViewTest, AReusedViewShowsOnlyItsNewItem)
{
    std::string slow = "files/slow.png";
    http().script(slow, SimScript::replyWith(SimReply::text(tinyPng(300, 300), "image/png")).stallFirst());
    photoView->setPhoto(item(url(slow)));
    ASSERT_TRUE(pumpUntil([&] { return http().requestCount() == 1; }));
    photoView->setPhoto(item(servePicture("fast", 200, 100)));
    waitForLoad();
    // The first item's reply is freed only after the second item has loaded. The image and the
    // single "loaded;" must still belong to the second item.
    http().releaseStalls();
    pumpFor(100);
    EXPECT_EQ(photoView->imageView()->image()->size(), (platform::Size{200, 100}));
    EXPECT_EQ(recorder.trace, "loaded;");
}

TEST_F(PhotoViewTest, ADoubleTapZoomsInAndAnotherZoomsOut)
{
    photoView->setPhoto(item(servePicture("zoom", 640, 480)));
    waitForLoad();
    platform::UserInput::tap({160, 284}, 2);
    // The fitted width of 320 grows to 640, so the content is 640 wide with the view's height.
    EXPECT_EQ(photoView->zoomScale(), PhotoView::kMaxZoomScale);
    EXPECT_EQ(photoView->imageView()->frame().width, 640);
    EXPECT_EQ(photoView->contentSize(), (platform::Size{640, 568}));
    // A 640-wide content shown 320 wide needs offset (640 - 320) / 2 = 160 to keep the tapped
    // middle centred.
    EXPECT_EQ(photoView->contentOffset().x, 160);   // the middle stays in the middle

    // Lets the clock pass before the next pair of taps, so the second double tap is taken on its
    // own.
    advance(1);
    platform::UserInput::tap({160, 284}, 2);
    EXPECT_EQ(photoView->zoomScale(), 1);
    EXPECT_EQ(photoView->imageView()->frame(), (Rect{0, 164, 320, 240}));
    advance(1);
    EXPECT_EQ(recorder.trace, "loaded;");   // neither double tap counted as a single one
}

// Ctrl and the wheel pinch at the pointer: the part of the picture under it stays there.
TEST_F(PhotoViewTest, APinchZoomsAtTheFingers)
{
    photoView->setPhoto(item(servePicture("pinch", 640, 480)));
    waitForLoad();
    platform::UserInput::pinch({80, 284}, 1.5, 1);
    EXPECT_DOUBLE_EQ(photoView->zoomScale(), 1.5);
    EXPECT_EQ(photoView->imageView()->frame().width, 480);
    // The picture's x 80 of 320 (a quarter) is now its x 120 of 480, still at the screen's x 80.
    EXPECT_DOUBLE_EQ(photoView->contentOffset().x, 40);
    platform::UserInput::pinch({80, 284}, 1 / 1.5, 1);
    EXPECT_DOUBLE_EQ(photoView->zoomScale(), 1);
    // Pinching by 1/1.5 at the same point brings the scale back to 1 and the offset back to 0.
    EXPECT_DOUBLE_EQ(photoView->contentOffset().x, 0);
}

TEST_F(PhotoViewTest, ASingleTapShrinksThePictureIntoItsThumbnail)
{
    photoView->setPhoto(item(servePicture("back", 640, 480)));
    waitForLoad();
    platform::UserInput::tap({160, 284});
    EXPECT_EQ(recorder.trace, "loaded;");   // a double tap could still come
    // With no second tap within this time, the single tap is reported, and the image view's frame
    // already reads as the thumbnail's.
    advance(0.4);
    EXPECT_EQ(recorder.trace, "loaded;tap;");
    EXPECT_EQ(photoView->imageView()->frame(), (Rect{20, 100, 40, 30}));
    // "ended;" comes only once the shrink has run its full duration.
    advance(PhotoView::kShrinkDuration);
    EXPECT_EQ(recorder.trace, "loaded;tap;ended;");
}

TEST_F(PhotoViewTest, WithoutItsThumbnailThePictureFadesAway)
{
    photoView->setPhoto(item(servePicture("fade", 640, 480), false));
    waitForLoad();
    platform::UserInput::tap({160, 284});
    advance(0.4);
    // Without a thumbnail, alpha is set to 0 as soon as the single tap is recognised.
    EXPECT_EQ(photoView->imageView()->alpha(), 0);
    advance(PhotoView::kShrinkDuration);
    EXPECT_EQ(recorder.trace, "loaded;tap;ended;");
}

TEST_F(PhotoViewTest, TheFirstShownPictureGrowsOnce)
{
    auto photo = item(servePicture("grow", 640, 480));
    photo->setFirstShow(true);
    photoView->setPhoto(photo);
    // setPhoto clears the first-show flag at once, so showing the same item again would not grow
    // it a second time.
    EXPECT_FALSE(photo->firstShow());
    waitForLoad();
    advance(1);
    // After the grow, the frame settles at the usual width-fitted place.
    EXPECT_EQ(photoView->imageView()->frame(), (Rect{0, 164, 320, 240}));
}

}  // namespace
